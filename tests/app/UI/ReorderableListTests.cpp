/*
 * Tests a list whose rows can be dragged, dropped on, deleted, started and given a context menu.
 * The fixture fills a list with four ids and installs handlers that only record their arguments,
 * so a test acts on the list and then compares the records with the ids. Mouse, drag and menu
 * events go to the viewport, in whose coordinates the row positions are given. No move handler is
 * installed at first: without one the list reorders itself, with one it reports the move and
 * leaves its items alone.
 */
#include "UI/ReorderableList.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

// The only foreign format the fixture lets the list accept; plain text is therefore refused.
const QString fileFormat = QStringLiteral("text/uri-list");

// A list of four named items that records what its callbacks were given.
class ReorderableListTest : public ::testing::Test {
protected:
    ReorderableListTest()
        : ids{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()},
          list([this](const QUuid& id, int role) -> QVariant {
              if (role == Qt::DisplayRole) {
                  // The number is the item's place in ids, not its current row, so a text stays
                  // with its item when rows move.
                  return QStringLiteral("Eintrag %1").arg(ids.indexOf(id));
              }
              return {};
          })
    {
        list.setItems(ids);
        list.setDropFormats({fileFormat});
        list.setInsertHandler([this](const QMimeData& data, int index) {
            // value(0) gives an empty address when the data holds none, so such a drop would be
            // recorded as an empty string.
            inserted.append({data.urls().value(0).toString(), index});
        });
        list.setRemoveHandler([this](const QSet<QUuid>& removing) { removed.append(removing); });
        list.setPrimaryAction([this](const QSet<QUuid>& starting) { started.append(starting); });
        list.setMenu([this](QMenu& menu, const QSet<QUuid>& forIds) {
            menuIds.append(forIds);
            menu.addAction(QStringLiteral("Entfernen"));
        });
        // The height leaves free space below the four rows; the tests use y = 290 as a point that
        // hits no row.
        list.resize(240, 300);
        list.show();
    }

    // Two pixels inside the row's top edge, and in lowerHalf two above its bottom edge, so both
    // points stay clear of the middle where the insertion index changes.
    QPoint upperHalf(int row) const { return list.visualRect(list.model()->index(row, 0)).topLeft() + QPoint(4, 2); }
    QPoint lowerHalf(int row) const
    {
        return list.visualRect(list.model()->index(row, 0)).bottomLeft() + QPoint(4, -2);
    }

    // Delivers a drag that ends in a drop as the platform does, at a viewport
    // position: only a widget that took the drag's entry gets the drop.
    bool drop(QMimeData* data, const QPoint& at)
    {
        // Takes over the data. The three events only borrow it, so it has to live until the last
        // one is delivered.
        std::unique_ptr<QMimeData> owned(data);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, owned.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QDragMoveEvent move(at, actions, owned.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        QDropEvent event(at, actions, owned.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &event);
        // True only if the drop itself was accepted. A drag refused on entry never reaches the
        // list as a drop and gives false.
        return event.isAccepted();
    }

    // Makes new data for each call, because drop() deletes what it is given.
    static QMimeData* files()
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mov"))});
        return data;
    }

    void openMenu(const QPoint& at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        // The menu is looked up among the list's children and closed, so that no popup stays open
        // to catch the events that follow.
        for (QMenu* menu : list.findChildren<QMenu*>()) {
            menu->close();
        }
    }

    // Declared before the list, whose text callback reads it. Being const, it also keeps the
    // starting order for comparison.
    const QList<QUuid> ids;
    ReorderableList list;
    QList<std::pair<QString, int>> inserted;
    QList<QSet<QUuid>> removed;
    QList<QSet<QUuid>> started;
    QList<QSet<QUuid>> menuIds;
};

TEST_F(ReorderableListTest, DropsLandBeforeTheRowWhoseUpperHalfTheyHit)
{
    // The index names the row to insert before: the lower half of row 0 gives 1, and the lower
    // half of the last row gives 4, the end. Free space below the rows counts as the end too.
    EXPECT_EQ(list.insertionIndex(upperHalf(0)), 0);
    EXPECT_EQ(list.insertionIndex(lowerHalf(0)), 1);
    EXPECT_EQ(list.insertionIndex(upperHalf(2)), 2);
    EXPECT_EQ(list.insertionIndex(lowerHalf(3)), 4);
    EXPECT_EQ(list.insertionIndex(QPoint(4, 290)), 4);

    // The lower half of row 1 means before row 2, which is the index the insert handler has to
    // get.
    EXPECT_TRUE(drop(files(), lowerHalf(1)));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).first, QStringLiteral("file:///tmp/a.mov"));
    EXPECT_EQ(inserted.at(0).second, 2);

    auto* text = new QMimeData;
    text->setText(QStringLiteral("nichts"));
    EXPECT_FALSE(drop(text, upperHalf(0)));
    EXPECT_EQ(inserted.size(), 1);
}

TEST_F(ReorderableListTest, WithoutAMoveHandlerTheListReordersItsItemsAndKeepsTheSelection)
{
    list.setSelectedIds({ids[0], ids[1]});
    QSignalSpy reordered(&list, &ReorderableList::itemsReordered);
    // The rows are handed over as 1, 0 but move in list order. Destination 3 counts the rows
    // before the move: taking out 0 and 1 leaves 2, 3, and both go in before 3, giving 2, 0, 1, 3.
    EXPECT_TRUE(drop(list.rowsMimeData({1, 0}), upperHalf(3)));
    const QList<QUuid> expected{ids[2], ids[0], ids[1], ids[3]};
    EXPECT_EQ(list.items(), expected);
    // A move of several rows is announced once, with the whole new order.
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered.at(0).at(0).value<QList<QUuid>>(), expected);
    EXPECT_EQ(list.selectedIds(), (QSet<QUuid>{ids[0], ids[1]}));
    // The list's own rows do not pass through the insert handler.
    EXPECT_TRUE(inserted.isEmpty());
}

TEST_F(ReorderableListTest, AMoveHandlerGetsTheRowsAndTheListStaysAsItWas)
{
    QList<std::pair<QList<int>, int>> moves;
    list.setMoveHandler([&](const QList<int>& rows, int destination) { moves.append({rows, destination}); });
    EXPECT_TRUE(drop(list.rowsMimeData({3, 1}), upperHalf(0)));
    ASSERT_EQ(moves.size(), 1);
    // Rows given as 3, 1 reach the handler in ascending order.
    EXPECT_EQ(moves.at(0).first, (QList<int>{1, 3}));
    EXPECT_EQ(moves.at(0).second, 0);
    // With a handler set, changing the items is left to it. This one only records, so the order
    // stays.
    EXPECT_EQ(list.items(), ids);
}

TEST_F(ReorderableListTest, RowsOfAnotherListAreNotTaken)
{
    ReorderableList other([](const QUuid&, int) { return QVariant(); });
    // The other list holds the same ids, so the refusal must come from where the rows started and
    // not from unknown ids.
    other.setItems(ids);
    EXPECT_FALSE(drop(other.rowsMimeData({0}), upperHalf(3)));
    EXPECT_EQ(list.items(), ids);
    EXPECT_TRUE(inserted.isEmpty());
}

TEST_F(ReorderableListTest, DeleteAndReturnActOnTheSelection)
{
    list.setSelectedIds({ids[1], ids[2]});
    // The remove handler only records, so items and selection survive the first key and the second
    // reports the same two ids again.
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Backspace);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(removed, (QList<QSet<QUuid>>{{ids[1], ids[2]}, {ids[1], ids[2]}}));
    EXPECT_EQ(started, (QList<QSet<QUuid>>{{ids[1], ids[2]}}));

    // Nothing selected, nothing to do.
    list.setSelectedIds({});
    list.deleteSelection();
    // An empty selection does not reach the handler; the count stays at the two calls made by the
    // keys.
    EXPECT_EQ(removed.size(), 2);
}

TEST_F(ReorderableListTest, DoubleClickStartsTheClickedRow)
{
    // Nothing is selected beforehand, so the id can only come from the row under the pointer.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, upperHalf(2));
    EXPECT_EQ(started, (QList<QSet<QUuid>>{{ids[2]}}));
}

TEST_F(ReorderableListTest, TheMenuIsForTheSelectionOrForTheClickedRowAlone)
{
    list.setSelectedIds({ids[0], ids[1]});
    openMenu(upperHalf(1));
    openMenu(upperHalf(3));
    openMenu(QPoint(4, 290));
    // Row 1 is part of the selection, so its menu is for both selected ids. Row 3 lies outside and
    // stands alone, and free space gives an empty set.
    EXPECT_EQ(menuIds, (QList<QSet<QUuid>>{{ids[0], ids[1]}, {ids[3]}, {}}));
    // A menu for an unselected row leaves the selection as it was.
    EXPECT_EQ(list.selectedIds(), (QSet<QUuid>{ids[0], ids[1]}));
}

TEST_F(ReorderableListTest, ALockedListIgnoresMovesDropsAndDeleteButStillSelectsAndStarts)
{
    list.setEditable(false);
    EXPECT_FALSE(drop(list.rowsMimeData({0}), upperHalf(3)));
    // Files are refused too, although their format is still among the accepted ones.
    EXPECT_FALSE(drop(files(), upperHalf(3)));
    EXPECT_EQ(list.items(), ids);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_FALSE(list.model()->flags(list.model()->index(0, 0)).testFlag(Qt::ItemIsDragEnabled));

    // The click sets up the rest: with ids[1] selected, Delete has something to remove and must
    // still do nothing, while Return and the menu work on it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, upperHalf(1));
    EXPECT_EQ(list.selectedIds(), (QSet<QUuid>{ids[1]}));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_TRUE(removed.isEmpty());
    QTest::keyClick(&list, Qt::Key_Return);
    openMenu(upperHalf(1));
    EXPECT_EQ(started, (QList<QSet<QUuid>>{{ids[1]}}));
    EXPECT_EQ(menuIds, (QList<QSet<QUuid>>{{ids[1]}}));
}

TEST_F(ReorderableListTest, NewItemsKeepTheSelectionOfTheIdsThatRemain)
{
    list.setSelectedIds({ids[1], ids[3]});
    // Attached after the selection is set, so it counts only what setItems causes.
    QSignalSpy selection(&list, &ReorderableList::selectedIdsChanged);
    const QUuid added = QUuid::createUuid();
    list.setItems({added, ids[3], ids[2], ids[0]});
    // The selection follows ids, not rows: ids[3] moves from row 3 to row 1 and stays selected,
    // while ids[1] is gone and drops out.
    EXPECT_EQ(list.selectedIds(), (QSet<QUuid>{ids[3]}));
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(list.model()->data(list.model()->index(0, 0), ReorderableList::IdRole).value<QUuid>(), added);
}

} // namespace
} // namespace vorlane
