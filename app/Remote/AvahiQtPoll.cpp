/*
 * Fills Avahi's poll table with functions that create, change and free watches and timeouts, each
 * backed by a Qt object holding the callback and its userdata. A watch spreads one descriptor over
 * three socket notifiers, and a timeout wraps one timer; when Qt signals, the object passes itself
 * to Avahi's callback. Freeing marks the object, silences it and leaves the deletion to
 * deleteLater, so updates and callbacks check isFreed first.
 */
#include "Remote/AvahiQtPoll.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <avahi-common/timeval.h>

#include <algorithm>
#include <limits>

// The opaque types of Avahi's poll interface, defined here.
struct AvahiWatch final : QObject {
    AvahiWatch(int fd, AvahiWatchCallback callback, void* userdata)
        : read(fd, QSocketNotifier::Read, this), write(fd, QSocketNotifier::Write, this),
          error(fd, QSocketNotifier::Exception, this), fd(fd), callback(callback), userdata(userdata)
    {
        connect(&read, &QSocketNotifier::activated, this, [this] { fire(AVAHI_WATCH_IN); });
        connect(&write, &QSocketNotifier::activated, this, [this] { fire(AVAHI_WATCH_OUT); });
        connect(&error, &QSocketNotifier::activated, this, [this] { fire(AVAHI_WATCH_ERR); });
    }

    // Socket notifiers are enabled on construction, so watchNew calls this at once to leave on
    // only what was asked for.
    void update(AvahiWatchEvent events)
    {
        read.setEnabled(!isFreed && (events & AVAHI_WATCH_IN));
        write.setEnabled(!isFreed && (events & AVAHI_WATCH_OUT));
        error.setEnabled(!isFreed && (events & (AVAHI_WATCH_ERR | AVAHI_WATCH_HUP)));
    }

    void fire(AvahiWatchEvent event)
    {
        if (isFreed) {
            return;
        }
        // Set only while the callback runs, so that watchGetEvents can tell Avahi what happened;
        // afterwards it reads 0 again.
        happened = event;
        callback(this, fd, event, userdata);
        if (!isFreed) {
            happened = AvahiWatchEvent(0);
        }
    }

    QSocketNotifier read;
    QSocketNotifier write;
    QSocketNotifier error;
    int fd;
    AvahiWatchCallback callback;
    void* userdata;
    AvahiWatchEvent happened = AvahiWatchEvent(0);
    bool isFreed = false;
};

struct AvahiTimeout final : QObject {
    AvahiTimeout(AvahiTimeoutCallback callback, void* userdata) : callback(callback), userdata(userdata)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (!isFreed) {
                this->callback(this, this->userdata);
            }
        });
    }

    void update(const struct timeval* tv)
    {
        // A null time disarms the timeout without freeing it; a later update can arm it again.
        if (!tv || isFreed) {
            timer.stop();
            return;
        }
        // avahi_age is the time since tv in microseconds: negative while tv lies ahead.
        const AvahiUsec ahead = -avahi_age(tv);
        // Rounds up so that the timer is not set short of tv: 1500 microseconds ahead give (1500 +
        // 999) / 1000 = 2 ms. A time already past is clamped to 0.
        const AvahiUsec ms = std::clamp<AvahiUsec>((ahead + 999) / 1000, 0, std::numeric_limits<int>::max());
        timer.start(int(ms));
    }

    QTimer timer;
    AvahiTimeoutCallback callback;
    void* userdata;
    bool isFreed = false;
};

namespace vorlane {

namespace {

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata)
{
    auto* watch = new AvahiWatch(fd, callback, userdata);
    watch->update(events);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events)
{
    watch->update(events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch)
{
    return watch->happened;
}

void watchFree(AvahiWatch* watch)
{
    watch->isFreed = true;
    // isFreed must be set before this call: update then turns off all three notifiers whatever the
    // events.
    watch->update(AvahiWatchEvent(0));
    watch->deleteLater();
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout(callback, userdata);
    timeout->update(tv);
    return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* tv)
{
    timeout->update(tv);
}

void timeoutFree(AvahiTimeout* timeout)
{
    timeout->isFreed = true;
    timeout->timer.stop();
    timeout->deleteLater();
}

} // namespace

// The values follow the field order of AvahiPoll, beginning with its userdata.
AvahiQtPoll::AvahiQtPoll()
    : m_poll{this, watchNew, watchUpdate, watchGetEvents, watchFree, timeoutNew, timeoutUpdate, timeoutFree}
{
}

} // namespace vorlane
