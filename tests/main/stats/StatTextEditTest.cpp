// The statistics text editor: where fields begin and end, their colour, the cursor and the deleting keys
// treating a field as one unit, and the context menu inserting names and tube or well fields.
#include "stats/TStatTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
using Spans = QList<TStatTextEdit::Span>;

// The character ranges of the document drawn in blue, as "start-end" in document positions.
QStringList blueRanges(const TStatTextEdit& edit)
{
    // The colours are looked up in the layouts, where a syntax highlighter puts them, not in the
    // character formats of the document. Layout ranges count from the start of their block, so its
    // position is added: in "[[A]]\n[[B]]" the second block starts at 6, and its range 0 to 5
    // becomes "6-11".
    QStringList ranges;
    for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next())
    {
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
        {
            if (range.format.foreground().color() == QColor(Qt::blue))
                ranges.append(QStringLiteral("%1-%2").arg(block.position() + range.start)
                                  .arg(block.position() + range.start + range.length));
        }
    }
    return ranges;
}

// Looks at this menu only, not at its submenus, and gives null when no entry has exactly this
// text; the caller goes down one level at a time.
QAction* actionTitled(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
    {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Right-clicks the editor (with the modifiers) and picks the entry at the end of the path of menu titles,
// opening each submenu on the way as a user would. Answers whether a menu appeared.
bool pickFromContextMenu(TStatTextEdit& edit, Qt::KeyboardModifiers modifiers, const QStringList& path)
{
    bool shown = false;
    // Set up before the click is sent, so that it runs once a menu is open, be it inside the
    // menu's own event loop or in the processEvents at the end. The captures by reference need it
    // to run before this function returns.
    QTimer::singleShot(0, &edit, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup shown stays false, which is the answer for an editor that has no words.
        if (!menu)
            return;
        shown = true;
        for (int i = 0; i < path.size(); ++i)
        {
            QAction* action = actionTitled(menu, path[i]);
            if (!action)
            {
                ADD_FAILURE() << "no entry " << path[i].toStdString();
                // A menu left open could keep the sendEvent below from returning, so it is closed
                // before giving up.
                menu->close();
                return;
            }
            menu->setActiveAction(action);
            // Every title but the last stands for a submenu, which needs its events processed to
            // be visible before the next title is sought in it.
            if (i + 1 < path.size())
            {
                QCoreApplication::processEvents();
                menu = action->menu();
                ASSERT_TRUE(menu && menu->isVisible()) << path[i].toStdString();
            }
        }
        // By now menu is the innermost one opened, so Return triggers the last entry of the path.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint local(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, edit.viewport()->mapToGlobal(local), modifiers);
    QApplication::sendEvent(edit.viewport(), &event);
    QCoreApplication::processEvents();
    return shown;
}

void placeCursor(TStatTextEdit& edit, int position)
{
    // textCursor() returns a copy, so the moved cursor has to be handed back. The editor reacts to
    // that, and the cursor may therefore end up somewhere other than at position.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position);
    edit.setTextCursor(cursor);
}
} // namespace

TEST(StatTextEdit, FieldSpansRunFromAnOpeningPairToTheNextClosingPair)
{
    struct Case
    {
        const char* text;
        int startState;
        Spans spans;
    };
    // With a start state of 0 the text begins inside a field, so "x]]" gives a span from 0 to 3.
    // In "[[a [[b]]" the second opening pair belongs to the field already open, which leaves one
    // span. In "[[[x]]]" the first closing pair ends the field at 6, and the last bracket stays
    // outside.
    const Case cases[] = {
        {"[[Mean]]", -1, {{0, 8}}},
        {"a [[A]] b [[B:C]]", -1, {{2, 7}, {10, 17}}},
        {"[[Mean", -1, {}},
        {"]] [[x]]", -1, {{3, 8}}},
        {"[[a [[b]]", -1, {{0, 9}}},
        {"[[[x]]]", -1, {{0, 6}}},
        {"[[]]", -1, {{0, 4}}},
        {"x]] [[y]]", 0, {{0, 3}, {4, 9}}},
        {"", -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStatTextEdit::fieldSpans(QString::fromLatin1(c.text), c.startState), c.spans) << c.text;
}

TEST(StatTextEdit, TypedFieldsAreBlueBracketsIncludedButNotAcrossLines)
{
    TStatTextEdit edit;
    // Typed key by key, unlike the texts set below, so the colour has to follow each edit.
    QTest::keyClicks(&edit, QStringLiteral("[[Mean]]"));
    EXPECT_EQ(blueRanges(edit), QStringList{"0-8"});

    // The colour stops at line ends, so "[[Me\nan]]" stays plain, although the cursor and the
    // deleting keys do treat such a field as one unit.
    const struct
    {
        const char* text;
        QStringList blue;
    } cases[] = {
        {"[[Mean", {}},
        {"a[[X]]b + [[Y]]", {"1-6", "10-15"}},
        {"[[Me\nan]]", {}},
        {"[[A]]\n[[B]]", {"0-5", "6-11"}},
    };
    for (const auto& c : cases)
    {
        edit.setPlainText(QString::fromLatin1(c.text));
        EXPECT_EQ(blueRanges(edit), c.blue) << c.text;
    }
}

TEST(StatTextEdit, EnteringAFieldSelectsItAllAndItsEdgesDoNot)
{
    // "ab [[Mean]] cd": the field spans 3 to 11.
    const struct
    {
        // Equal anchor and cursor mean that nothing is selected. The side of entry decides the
        // rest: position 4, one step in from the left edge, goes on to 11, and position 10, one
        // step in from the right edge, goes on to 3.
        int position;
        int anchor;
        int cursor;
    } cases[] = {
        {4, 3, 11},  // between the opening brackets: cursor at the end
        {5, 11, 3},  // inside: cursor at the start
        {7, 11, 3},
        {10, 11, 3}, // between the closing brackets
        {3, 3, 3},   // before the first bracket
        {11, 11, 11},
        {1, 1, 1},
    };
    for (const auto& c : cases)
    {
        TStatTextEdit edit;
        edit.setPlainText(QStringLiteral("ab [[Mean]] cd"));
        placeCursor(edit, c.position);
        EXPECT_EQ(edit.textCursor().anchor(), c.anchor) << c.position;
        EXPECT_EQ(edit.textCursor().position(), c.cursor) << c.position;
    }

    // A click inside the field selects it just the same.
    TStatTextEdit edit;
    edit.resize(300, 100);
    edit.setPlainText(QStringLiteral("ab [[Mean]] cd"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // This cursor is a copy that serves only to find the pixel of position 7; moving it leaves the
    // editor's own cursor alone.
    QTextCursor at7 = edit.textCursor();
    at7.setPosition(7);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect(at7).center());
    EXPECT_EQ(edit.textCursor().selectedText(), "[[Mean]]");

    // A field over two lines is still one unit.
    edit.setPlainText(QStringLiteral("[[Me\nan]] x"));
    placeCursor(edit, 3);
    // Positions count through the whole document: four characters, the line break and four more
    // put the end of the field at 9.
    EXPECT_EQ(edit.textCursor().anchor(), 9);
    EXPECT_EQ(edit.textCursor().position(), 0);
}

TEST(StatTextEdit, BackspaceAndDeleteAtAFieldsEdgeRemoveTheWholeField)
{
    // Backspace takes a field that ends at the cursor and Delete one that starts there; on the
    // other side either key removes a single character. At 5 in "[[A]][[B]]" the key alone decides
    // which field goes. "a[[Mean" has no closing pair, so it loses just its last letter.
    const struct
    {
        const char* text;
        int position;
        Qt::Key key;
        const char* after;
    } cases[] = {
        {"x [[Mean]] y", 10, Qt::Key_Backspace, "x  y"},
        {"x [[Mean]] y", 2, Qt::Key_Delete, "x  y"},
        {"x [[Mean]] y", 1, Qt::Key_Backspace, " [[Mean]] y"},
        {"x [[Mean]] y", 10, Qt::Key_Delete, "x [[Mean]]y"},
        {"x [[Mean]] y", 2, Qt::Key_Backspace, "x[[Mean]] y"},
        {"[[A]][[B]]", 5, Qt::Key_Backspace, "[[B]]"},
        {"[[A]][[B]]", 5, Qt::Key_Delete, "[[A]]"},
        {"[[Me\nan]] x", 9, Qt::Key_Backspace, " x"},
        {"a[[Mean", 7, Qt::Key_Backspace, "a[[Mea"},
    };
    for (const auto& c : cases)
    {
        TStatTextEdit edit;
        edit.setPlainText(QString::fromLatin1(c.text));
        placeCursor(edit, c.position);
        QTest::keyClick(&edit, c.key);
        EXPECT_EQ(edit.toPlainText(), QString::fromLatin1(c.after)) << c.text << " at " << c.position;
    }

    // Entering the second of two touching fields selects it with the cursor on the first one's end:
    // Backspace removes the selected field, not the one before it.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete})
    {
        TStatTextEdit edit;
        edit.setPlainText(QStringLiteral("[[A]][[B]][[C]]"));
        // The second field runs from 5 to 10; entered at 7, it is selected with the anchor at 10
        // and the cursor at 5, which is also where the first field ends.
        placeCursor(edit, 7);
        ASSERT_EQ(edit.textCursor().selectedText(), "[[B]]");
        QTest::keyClick(&edit, key);
        EXPECT_EQ(edit.toPlainText(), "[[A]][[C]]") << key;
    }
}

TEST(StatTextEdit, ContextMenuInsertsWordsAndWithCtrlTubeAndWellFields)
{
    TStatTextEdit edit;
    edit.resize(300, 100);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // No words have been set yet, so no menu may open; the path is empty because it is not used.
    EXPECT_FALSE(pickFromContextMenu(edit, Qt::NoModifier, {}));

    edit.setStatWords({QStringLiteral("{DILUTION}"), QStringLiteral("Mean")});
    // The menu shows the bare word, and the brackets are added when it is inserted.
    ASSERT_TRUE(pickFromContextMenu(edit, Qt::NoModifier, {QStringLiteral("Mean")}));
    EXPECT_EQ(edit.toPlainText(), "[[Mean]]");

    edit.clear();
    // With Ctrl held each word is a submenu instead of an entry, leading on to the tubes or to a
    // plate row.
    ASSERT_TRUE(pickFromContextMenu(edit, Qt::ControlModifier, {"Mean", "Tubes", "TUBE03:Mean"}));
    EXPECT_EQ(edit.toPlainText(), "[[TUBE03:Mean]]");
    // The text is not cleared in between, so the new field has to land at the cursor, right behind
    // the first one.
    ASSERT_TRUE(pickFromContextMenu(edit, Qt::ControlModifier, {"Mean", "Row C", "C07:Mean"}));
    EXPECT_EQ(edit.toPlainText(), "[[TUBE03:Mean]][[C07:Mean]]");
}

TEST(StatTextEdit, MenusListWordsInOrderAndEveryTubeAndWell)
{
    TStatTextEdit edit;
    QMenu none;
    // With no words the answer is false and the menu stays empty, which tells the caller that
    // there is nothing to show.
    EXPECT_FALSE(edit.fillStatMenu(&none, false));
    EXPECT_TRUE(none.actions().isEmpty());

    edit.setStatWords({QStringLiteral("R1.Count"), QStringLiteral("Mean")});
    QMenu plain;
    ASSERT_TRUE(edit.fillStatMenu(&plain, false));
    QStringList texts;
    for (QAction* action : plain.actions())
        texts.append(action->text());
    // The words keep the order they were set in; sorted, "Mean" would come first.
    EXPECT_EQ(texts, QStringList({"R1.Count", "Mean"}));

    QMenu wells;
    ASSERT_TRUE(edit.fillStatMenu(&wells, true));
    ASSERT_EQ(wells.actions().size(), 2);
    QMenu* mean = wells.actions().at(1)->menu();
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->title(), "Mean");
    QStringList titles;
    for (QAction* action : mean->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, QStringList({"Tubes", "Row A", "Row B", "Row C", "Row D", "Row E", "Row F", "Row G", "Row H"}));
    QStringList tubes;
    // The data of an entry is the reference without its brackets, matching the "[[TUBE03:Mean]]"
    // inserted in the test before.
    for (QAction* action : mean->actions().at(0)->menu()->actions())
        tubes.append(action->data().toString());
    EXPECT_EQ(tubes.join(','), "TUBE01:Mean,TUBE02:Mean,TUBE03:Mean,TUBE04:Mean,TUBE05:Mean,TUBE06:Mean,"
                               "TUBE07:Mean,TUBE08:Mean,TUBE09:Mean");
    // "Tubes" takes index 0, so rows A to H are at 1 to 8. Each has twelve wells, numbered with
    // two digits from 01 to 12.
    const QList<QAction*> rowH = mean->actions().at(8)->menu()->actions();
    ASSERT_EQ(rowH.size(), 12);
    EXPECT_EQ(rowH.first()->data().toString(), "H01:Mean");
    EXPECT_EQ(rowH.last()->data().toString(), "H12:Mean");
}
