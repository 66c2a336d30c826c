#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace vorlane {
class WorkProgress;

// A set of options over a 64-bit raw value, combined like bits.
template <class Tag>
struct OptionSet {
    qint64 rawValue = 0;

    constexpr OptionSet() = default;
    constexpr explicit OptionSet(qint64 raw) : rawValue(raw) {}
    constexpr OptionSet(std::initializer_list<OptionSet> options)
    {
        for (const OptionSet option : options) {
            rawValue |= option.rawValue;
        }
    }

    constexpr bool contains(OptionSet other) const { return (rawValue & other.rawValue) == other.rawValue; }
    friend constexpr OptionSet operator|(OptionSet a, OptionSet b) { return OptionSet(a.rawValue | b.rawValue); }
    friend constexpr OptionSet operator&(OptionSet a, OptionSet b) { return OptionSet(a.rawValue & b.rawValue); }
    friend constexpr OptionSet operator-(OptionSet a, OptionSet b) { return OptionSet(a.rawValue & ~b.rawValue); }
    friend constexpr bool operator==(OptionSet, OptionSet) = default;
};

// One node of a file tree: a regular file (bytes in memory, or a file on disk
// that is read only when needed) or a folder of named children. Nodes are
// shared: a child belongs to every folder that holds it. No locking: one thread
// builds and writes a tree at a time.
class PortableFileWrapper {
    struct Passkey {};
    friend class PortableFileWrapperReader;

public:
    using Ptr = std::shared_ptr<PortableFileWrapper>;
    using Children = std::map<QString, Ptr>;
    using ReadingOptions = OptionSet<struct ReadingOptionsTag>; // no named options
    using WritingOptions = OptionSet<struct WritingOptionsTag>;
    static constexpr WritingOptions atomic{1};

    // The item at path, read lazily: a file keeps only its path; a folder lists
    // its entries (hidden ones included) and makes a node of each. Links are
    // followed; a link back into a folder being read fails instead of looping.
    // A pipe, socket or device anywhere fails as notRegularFile. The reading
    // options change nothing. Throws FileError (a missing path is notFound); no
    // partial tree is returned.
    static Ptr fromPath(const QString& path, ReadingOptions options = {});
    static Ptr regularFile(QByteArray contents);
    // Every child without a preferred name gets its key as preferred name; a
    // child that has one keeps it even when it differs from the key.
    static Ptr directory(Children children);

    explicit PortableFileWrapper(Passkey, std::variant<QString, QByteArray, Children> content);
    PortableFileWrapper(const PortableFileWrapper&) = delete;
    PortableFileWrapper& operator=(const PortableFileWrapper&) = delete;

    // The name under which the node wants to be stored.
    std::optional<QString> preferredFilename;

    bool isDirectory() const { return std::holds_alternative<Children>(m_content); }
    bool isRegularFile() const { return !isDirectory(); }
    // A folder's children by the names they are written under; none for a file.
    std::optional<Children> fileWrappers() const;
    // A file's bytes, read from disk on every call for a lazy node; none for a
    // folder and for a file that can no longer be read.
    std::optional<QByteArray> regularFileContents() const;
    // A file's bytes when there are at most limit of them, else none. A file on
    // disk that cannot be read throws FileError naming it (a permission is named
    // as such), and only limit + 1 bytes of it are ever read. Throws FileError
    // (notRegularFile) for a folder. When given, checkLead is called with the
    // first byte that is no JSON white space (after a UTF-8 byte order mark)
    // as soon as it has been read, before the rest is: it throws to refuse a
    // file that can be no JSON object without reading it in full.
    std::optional<QByteArray> contents(qint64 limit, const std::function<void(char lead)>& checkLead = {}) const;

    // Writes the node at path. A folder is created with its missing parents and
    // its children are written under their keys; a file on disk is copied
    // (failing when the path exists), bytes are written to a new file.
    //
    // With `atomic` the node is first written beside path under a hidden
    // ".<UUID>.part" name and then put in place of what is there (a folder is
    // replaced as a whole, see FileReplacement); path then holds either the old
    // or the complete new item, and the temporary item is removed. Temporary
    // items that interrupted writes left in that folder are removed first
    // (see TemporaryItem). Every file and folder written is flushed to the disk
    // before the swap, and the swap itself after it.
    //
    // originalContents names the item this tree replaces, typically path itself
    // when a package is saved in place: files read from inside it are
    // hard-linked instead of copied (the old item is deleted afterwards, so
    // nothing else shares them), which makes saving a package independent of
    // the size of its media. Copies are reflinked where the file system can.
    // Throws FileError.
    void write(const QString& path, WritingOptions options = {}, const std::optional<QString>& originalContents = std::nullopt) const;
    // The same, reporting the bytes written, linked or copied of all the
    // tree's bytes, and checking for cancellation between files and every few
    // MiB inside one. A cancelled write throws WorkCancelled before the swap,
    // and leaves what a failed one leaves: with `atomic`, the old item and no
    // temporary item.
    void write(const QString& path, WritingOptions options, const std::optional<QString>& originalContents,
        WorkProgress& progress) const;

    // The bytes that writing the tree with originalContents would have to copy
    // (files read from disk outside originalContents); those inside are linked.
    // Files that cannot be looked at count nothing.
    quint64 bytesToCopy(const std::optional<QString>& originalContents) const;

    // Makes every file of this tree that is read from disk read from its copy
    // below path from now on, where the tree has just been written: the copies
    // stand in for the files they were taken from, which may be gone later.
    // Bytes held in memory stay where they are.
    void readFromWrittenCopy(const QString& path);

private:
    void writeNodes(const QString& path, WritingOptions options, const std::optional<QString>& originalContents,
        WorkProgress* progress) const;
    void writeNode(const QString& path, const QString& original, WorkProgress* progress) const;
    // A file node's contents into an open file, flushed to the disk.
    void writeFileInto(int fd, const QString& path, WorkProgress* progress) const;
    // All bytes of the tree, or only those that writing would copy.
    quint64 byteCount(const QString& original, bool onlyCopied) const;

    std::variant<QString, QByteArray, Children> m_content; // file path, bytes or children
};

} // namespace vorlane
