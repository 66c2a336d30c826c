// Watches one spot of the X screen for the soak run (scripts/soak): reads the
// pixel at X,Y of the root window every INTERVAL milliseconds and prints a
// line "NANOSECONDS RED GREEN BLUE" each time it changes, the time taken on
// the monotonic clock halfway between asking and the answer.
//
// The root window is what the screen shows: this X server composites nothing,
// so the reading holds what the program's last swap put there, as the
// audience would see it. It runs as a process of its own so that reading the
// screen never waits for the soak's own work.

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

bool readNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char* argv[])
{
    long x = 0;
    long y = 0;
    long interval = 2;
    if ((argc != 3 && argc != 4) || !readNumber(argv[1], 0, 32767, x) || !readNumber(argv[2], 0, 32767, y)
        || (argc == 4 && !readNumber(argv[3], 1, 1000, interval))) {
        std::fputs("Aufruf: vorlane-soak-screen X Y [MILLISEKUNDEN]\n", stderr);
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fputs("vorlane-soak-screen: keine Verbindung zum X-Server\n", stderr);
        xcb_disconnect(connection);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int n = 0; n < screenNumber && screens.rem > 0; ++n) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0 || x >= screens.data->width_in_pixels || y >= screens.data->height_in_pixels) {
        std::fputs("vorlane-soak-screen: der Punkt liegt nicht auf dem Bildschirm\n", stderr);
        xcb_disconnect(connection);
        return 2;
    }
    const xcb_window_t root = screens.data->root;
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    std::uint32_t last = ~0u;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const std::int64_t step = std::int64_t(interval) * 1'000'000;
    int status = 0;
    while (!stopRequested) {
        const std::int64_t asked = monotonicNs();
        xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
            nullptr);
        const std::int64_t answered = monotonicNs();
        if (!reply || xcb_get_image_data_length(reply) < 4) {
            std::free(reply);
            std::fputs("vorlane-soak-screen: der X-Server gibt das Bild nicht mehr heraus\n", stderr);
            status = 1;
            break;
        }
        // 32 bits per pixel in the X server's byte order, which is ours here.
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        std::free(reply);
        pixel &= 0xffffffu;
        if (pixel != last) {
            last = pixel;
            if (std::printf("%lld %u %u %u\n", static_cast<long long>(asked + (answered - asked) / 2),
                    (pixel >> 16) & 0xffu, (pixel >> 8) & 0xffu, pixel & 0xffu) < 0
                || std::fflush(stdout) != 0) {
                break; // the soak has stopped reading
            }
        }
        // A fixed beat, not a fixed pause: a slow answer does not shift the
        // readings after it.
        std::int64_t at = nanoseconds(next) + step;
        const std::int64_t now = monotonicNs();
        if (at < now) {
            at = now;
        }
        next.tv_sec = time_t(at / 1'000'000'000);
        next.tv_nsec = long(at % 1'000'000'000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR && !stopRequested) {
        }
    }
    xcb_disconnect(connection);
    return status;
}
