#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <list>

namespace vorlane {

// The decoded still images of the process, shared by every output window and
// preview: still images, image layers and the preloading of the image that
// comes next. Files are decoded on a worker thread; the result arrives on the
// main thread as imageReady or imageFailed.
//
// The cache holds at most `budgetBytes` of decoded pixels and evicts the least
// recently used images beyond that, but never an image that is retained (one on
// screen or the next on an output): those stay even past the budget. A file
// that changes under the same address is not noticed while its image is cached.
//
// Main thread only.
class ImageCache final : public QObject {
    Q_OBJECT
public:
    // Enough for a dozen 4K stills; a wall of 8K pictures still fits because the
    // images on screen are kept regardless.
    static constexpr qint64 defaultBudgetBytes = 512LL * 1024 * 1024;

    explicit ImageCache(qint64 budgetBytes = defaultBudgetBytes, QObject* parent = nullptr);
    ~ImageCache() override;

    // The decoded image, or a null image when it is not (yet) cached. Marks it
    // as recently used.
    QImage image(const QUrl& url);
    bool contains(const QUrl& url) const { return m_entries.contains(url); }
    bool isLoading(const QUrl& url) const { return m_loading.contains(url); }
    // Starts decoding the file unless it is cached or already being decoded.
    void request(const QUrl& url);

    // Retained images are never evicted; each retain needs one release.
    void retain(const QUrl& url);
    void release(const QUrl& url);

    qint64 budgetBytes() const { return m_budget; }
    qint64 usedBytes() const { return m_used; }

    // Decodes a file as the worker does; a null image when it cannot be read.
    static QImage decode(const QUrl& url);

Q_SIGNALS:
    void imageReady(const QUrl& url);
    // The file cannot be read as an image; nothing was cached.
    void imageFailed(const QUrl& url);

private:
    struct Entry {
        QImage image;
        qint64 bytes = 0;
        std::list<QUrl>::iterator use; // position in m_uses, most recent first
    };
    void store(const QUrl& url, const QImage& image);
    void evict();

    qint64 m_budget;
    qint64 m_used = 0;
    QHash<QUrl, Entry> m_entries;
    std::list<QUrl> m_uses;
    QHash<QUrl, int> m_retained;
    QHash<QUrl, bool> m_loading;
};

} // namespace vorlane
