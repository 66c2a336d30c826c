#pragma once

#include "Rendering/WebPageCanvas.h"
#include "Rendering/WebPageSource.h"
#include "Rendering/WebView.h"

#include <QStringList>

#include <cstring>
#include <mutex>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane::test {

// A web view that records what it is told and reports only what a test says.
class FakeWebView final : public WebView {
public:
    explicit FakeWebView(bool allowsAudio, int* alive = nullptr) : allowsAudio(allowsAudio), alive(alive)
    {
        if (alive) {
            ++*alive;
        }
    }
    ~FakeWebView() override
    {
        // The counter belongs to whoever made the view and is written here, so it must outlive the
        // view.
        if (alive) {
            --*alive;
        }
        // Called from the destructor body, while the members still exist, so the callback can read
        // loads. The counter has already gone down by then.
        if (onRetire) {
            onRetire(*this);
        }
    }

    void setClient(WebViewClient* c) override { client = c; }
    void setScripts(const std::vector<WebViewScript>& s) override
    {
        scripts = s;
        ++scriptInstalls;
    }
    void setZoom(double z) override { zoom = z; }
    void loadStored(const QString& file, const QString& folder) override
    {
        // All three kinds of load go into one list, which keeps their order. File /a/i.html with
        // folder /a gives "stored:/a/i.html|/a".
        loads.append(QStringLiteral("stored:") + file + QLatin1Char('|') + folder);
        currentUrl = QUrl::fromLocalFile(file);
    }
    void loadLive(const QUrl& url) override
    {
        loads.append(QStringLiteral("live:") + url.toString());
        currentUrl = url;
    }
    void stop() override { ++stops; }
    void loadEmpty() override
    {
        loads.append(QStringLiteral("empty"));
        currentUrl = QUrl(QStringLiteral("about:blank"));
    }
    void runScript(const QString& script) override { ran.append(script); }
    QUrl url() const override { return currentUrl; }
    void setShown(bool s) override { shown = s; }
    void setHost(QQuickItem* h) override { host = h; }
    void grab(int width, std::function<void(const QImage&)> done) override
    {
        // The callback is only stored, so a snapshot stays pending until the test calls
        // finishGrab.
        grabWidths.push_back(width);
        pendingGrabs.push_back(std::move(done));
    }
    QQuickItem* item() const override { return nullptr; }
    // Completes the oldest pending snapshot.
    void finishGrab(const QImage& image)
    {
        // Needs a pending snapshot, as front() of an empty vector is undefined. The callback
        // leaves the list before it runs, so it may ask for another grab without disturbing the
        // list.
        auto done = std::move(pendingGrabs.front());
        pendingGrabs.erase(pendingGrabs.begin());
        done(image);
    }

    bool allowsAudio;
    int* alive;
    std::function<void(const FakeWebView&)> onRetire;
    WebViewClient* client = nullptr;
    std::vector<WebViewScript> scripts;
    int scriptInstalls = 0;
    // Empty until setZoom is called, which tells "never set" from a zoom of 1.
    std::optional<double> zoom;
    QStringList loads;
    int stops = 0;
    QStringList ran;
    QUrl currentUrl;
    bool shown = false;
    QQuickItem* host = nullptr;
    std::vector<int> grabWidths;
    std::vector<std::function<void(const QImage&)>> pendingGrabs;
};

// Makes fake views and keeps a pointer to each (they live inside their source).
struct FakeWebViews {
    std::vector<FakeWebView*> made; // the ones not alive any more dangle
    int alive = 0;
    QStringList retiredLoads; // of each view gone, its loads in order
    WebViewFactory factory()
    {
        // The factory and its views point back to this object, so it must stay in place and
        // outlive them.
        return [this](bool allowsAudio) {
            auto view = std::make_unique<FakeWebView>(allowsAudio, &alive);
            view->onRetire = [this](const FakeWebView& gone) { retiredLoads.append(gone.loads.join(u' ')); };
            made.push_back(view.get());
            return std::unique_ptr<WebView>(std::move(view));
        };
    }
    // Needs at least one view made, and the newest one still alive.
    FakeWebView& last() { return *made.back(); }
};

// A view showing a source: records the snapshots and fallbacks it is given.
class TestCanvas final : public WebPageCanvas {
public:
    using WebPageCanvas::WebPageCanvas;
    void setSnapshot(const QImage& image) override
    {
        snapshot = image;
        ++snapshots;
    }
    void showFallback(const std::optional<QImage>& image) override
    {
        fallback = image;
        ++fallbacks;
    }
    QImage snapshot;
    int snapshots = 0;
    // Empty before the first fallback and also after a fallback without an image; the counter
    // tells the two apart.
    std::optional<QImage> fallback;
    int fallbacks = 0;
};

// Collects the messages of the web surface log while it lives.
class WebLogRecorder {
public:
    WebLogRecorder()
    {
        // The list is static and may still hold messages of an earlier recorder.
        clear();
        previous() = qInstallMessageHandler(record);
    }
    // previous() is a single slot, so recorders must live one after the other, never nested.
    ~WebLogRecorder() { qInstallMessageHandler(previous()); }
    WebLogRecorder(const WebLogRecorder&) = delete;
    WebLogRecorder& operator=(const WebLogRecorder&) = delete;
    QStringList messages() const
    {
        // Returns a copy made under the lock, because Qt calls the handler on whichever thread
        // logs.
        const std::lock_guard<std::mutex> hold(lock());
        return logged();
    }
    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock());
        logged().clear();
    }

private:
    static std::mutex& lock()
    {
        static std::mutex value;
        return value;
    }
    static QStringList& logged()
    {
        static QStringList value;
        return value;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler value = nullptr;
        return value;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages of this category are kept and go no further. Others pass to the handler that
        // was there before, without the lock held.
        if (context.category && std::strcmp(context.category, "de.ostravelk.vorlane.WebSurface") == 0) {
            const std::lock_guard<std::mutex> hold(lock());
            logged().append(message);
            return;
        }
        if (previous()) {
            previous()(type, context, message);
        }
    }
};

} // namespace vorlane::test
