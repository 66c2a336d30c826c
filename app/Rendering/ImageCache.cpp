#include "Rendering/ImageCache.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

namespace vorlane {

ImageCache::ImageCache(qint64 budgetBytes, QObject* parent) : QObject(parent), m_budget(budgetBytes)
{
    // Qt refuses images above 128 MiB by default; an 8K still needs more.
    if (QImageReader::allocationLimit() < 1024) {
        QImageReader::setAllocationLimit(1024);
    }
}

ImageCache::~ImageCache() = default;

QImage ImageCache::image(const QUrl& url)
{
    const auto found = m_entries.find(url);
    if (found == m_entries.end()) {
        return QImage();
    }
    m_uses.splice(m_uses.begin(), m_uses, found->use);
    return found->image;
}

void ImageCache::request(const QUrl& url)
{
    if (!url.isValid() || m_entries.contains(url) || m_loading.contains(url)) {
        return;
    }
    m_loading.insert(url, true);
    QPointer<ImageCache> self(this);
    QThreadPool::globalInstance()->start([self, url] {
        QImage image = decode(url);
        // The cache may go while the picture is decoded, even between a check
        // here and the call: only the main thread looks at it. The application
        // object outlives the pool's work.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, url, image = std::move(image)] {
                if (self) {
                    self->store(url, image);
                }
            },
            Qt::QueuedConnection);
    });
}

QImage ImageCache::decode(const QUrl& url)
{
    if (!url.isLocalFile()) {
        return QImage();
    }
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return image;
    }
    // The form the scene graph uploads without converting it again.
    if (image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void ImageCache::store(const QUrl& url, const QImage& image)
{
    m_loading.remove(url);
    if (image.isNull()) {
        Q_EMIT imageFailed(url);
        return;
    }
    if (!m_entries.contains(url)) {
        m_uses.push_front(url);
        const qint64 bytes = image.sizeInBytes();
        m_entries.insert(url, Entry{image, bytes, m_uses.begin()});
        m_used += bytes;
        evict();
    }
    Q_EMIT imageReady(url);
}

void ImageCache::retain(const QUrl& url)
{
    ++m_retained[url];
}

void ImageCache::release(const QUrl& url)
{
    const auto found = m_retained.find(url);
    if (found == m_retained.end()) {
        return;
    }
    if (--found.value() <= 0) {
        m_retained.erase(found);
        evict();
    }
}

void ImageCache::evict()
{
    // From the least recently used end, skipping what is retained.
    for (auto use = m_uses.end(); m_used > m_budget && use != m_uses.begin();) {
        --use;
        if (m_retained.contains(*use)) {
            continue;
        }
        const auto entry = m_entries.find(*use);
        m_used -= entry->bytes;
        m_entries.erase(entry);
        use = m_uses.erase(use);
    }
}

} // namespace vorlane
