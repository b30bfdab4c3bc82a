// Units and bound boxes over a generic data source.
#include "platform/core/datasource.h"
#include "platform/gui/units.h"
#include "testsupport.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QKeyEvent>
#include <QClipboard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace kv;

namespace {

// A source with a "名称" column holding the given values and a second column.
DataSource *makeSource(const QStringList &names, QObject *parent)
{
    auto *provider = new GenericProvider;
    provider->resize(int(names.size()), 2);
    provider->setColumnNames({QStringLiteral("名称"), QStringLiteral("备注")});
    // Cells are addressed one-based, so r runs from 1 to names.size(); two names fill rows 1 and
    // 2, with notes "n1" and "n2".
    for (int r = 1; r <= names.size(); ++r) {
        provider->setCell(r, 1, names[r - 1]);
        provider->setCell(r, 2, QStringLiteral("n%1").arg(r));
    }
    // The source is parented to parent, so each test's local owner object deletes it when the test
    // ends.
    return new DataSource(provider, parent);
}

// Types text character by character, Chinese included, as key events; a
// character beyond the basic plane comes as one event, as an input method sends it.
void typeText(QWidget *widget, const QString &text)
{
    // toUcs4 yields one code point per character, so a character beyond the basic plane (a
    // surrogate pair in QString) becomes one event carrying both units as its text.
    for (const char32_t u : text.toUcs4()) {
        const QString c = QString::fromUcs4(&u, 1);
        // Digits get their real key code, Qt::Key_0 to Qt::Key_9, so key-based filtering sees
        // them; every other character goes with key 0 and only its text.
        const int digit = u >= U'0' && u <= U'9' ? int(u - U'0') : -1;
        QKeyEvent press(QEvent::KeyPress, digit >= 0 ? Qt::Key_0 + digit : 0, Qt::NoModifier, c);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, c);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// DataSource::cell, setCell, goTo and the Grid cursor count rows and columns from 1, while
// source->index and the view's own row and column calls count from 0; several checks rely on that
// offset of one.
class TestUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundEditWritesTypedTextBack_data();
    void boundEditWritesTypedTextBack();
    void boundEditKeepsCodeWrites();
    void boundComboListsColumn_data();
    void boundComboListsColumn();
    void boundListIndexIsRecordMinusOne();
    void gridCursorIsOneBased();
    void gridUserEdit_data();
    void gridUserEdit();
    void gridKeepsCursorOverRedisplay();
    void gridTitleIsNeverSelected_data();
    void gridTitleIsNeverSelected();
    void gridScalesItsSheet();
    void gridPastesBlock_data();
    void gridPastesBlock();
    void editBoxRefusesInput_data();
    void editBoxRefusesInput();
    void userChoicesOnly();
    void dateBoxLatestDayLimitsOnlyTheCalendar();
    void passwordBoxMasksWithStars();
    void comboDropDownAsksFirst();
    void htmlViewTakesEitherSeparator();
    void dateBoxShowsWholeDate_data();
    void dateBoxShowsWholeDate();
    void placeNamesParentsAndSizes_data();
    void placeNamesParentsAndSizes();
};

void TestUnits::boundEditWritesTypedTextBack_data()
{
    QTest::addColumn<bool>("readOnlyWhileTyping");
    QTest::addColumn<bool>("readOnlyAtMove");
    QTest::addColumn<bool>("rowAppended"); // by code, before the move
    QTest::addColumn<QString>("expected");
    // Typed text reaches record 1 only if the source is editable at the moment of the move. Being
    // editable while typing is not enough, as the third row shows, and a row appended in between
    // neither flushes nor loses the text.
    QTest::newRow("editable") << false << false << false << QStringLiteral("甲xyz");
    QTest::newRow("read-only") << true << true << false << QStringLiteral("甲");
    QTest::newRow("made read-only after typing") << false << true << false << QStringLiteral("甲");
    QTest::newRow("row appended while typing") << false << false << true << QStringLiteral("甲xyz");
}

void TestUnits::boundEditWritesTypedTextBack()
{
    QFETCH(bool, readOnlyWhileTyping);
    QFETCH(bool, readOnlyAtMove);
    QFETCH(bool, rowAppended);
    QFETCH(QString, expected);
    QObject owner;
    DataSource *source = makeSource({QStringLiteral("甲"), QStringLiteral("乙")}, &owner);
    EditBox box;
    bind::edit(&box, source, QStringLiteral("名称"));
    // Binding loads record 1 into the box at once.
    QCOMPARE(box.text(), QStringLiteral("甲"));

    source->setReadOnly(readOnlyWhileTyping);
    // The box follows the source's read-only flag, and a read-only QLineEdit ignores typed keys,
    // so the read-only row keeps its text unchanged.
    QCOMPARE(box.isReadOnly(), readOnlyWhileTyping);
    // end(false) puts the cursor after the existing text without selecting it, so the keys append
    // rather than replace.
    box.end(false);
    QTest::keyClicks(&box, QStringLiteral("xyz"));
    if (rowAppended) {
        source->appendRows(1);
        // Appending by code must not reload the box, or the typed text would be gone before the
        // move.
        QCOMPARE(box.text(), QStringLiteral("甲xyz"));
    }
    source->setReadOnly(readOnlyAtMove);
    // Moving to the next record is what writes pending text back; the box then loads record 2.
    source->next();

    QCOMPARE(source->cell(1, 1), expected);
    QCOMPARE(box.text(), QStringLiteral("乙"));
    QCOMPARE(source->cell(2, 1), QStringLiteral("乙"));
}

void TestUnits::boundEditKeepsCodeWrites()
{
    QObject owner;
    DataSource *source = makeSource({QStringLiteral("a"), QStringLiteral("b")}, &owner);
    TextBox box;
    bind::text(&box, source, QStringLiteral("备注"));
    QCOMPARE(box.toPlainText(), QStringLiteral("n1"));
    // Code writes the shown record; the box follows and does not write its
    // old text back when the record changes.
    source->setCell(1, 2, QStringLiteral("by code"));
    QCOMPARE(box.toPlainText(), QStringLiteral("by code"));
    source->next();
    QCOMPARE(source->cell(1, 2), QStringLiteral("by code"));
    QCOMPARE(box.toPlainText(), QStringLiteral("n2"));
}

void TestUnits::boundComboListsColumn_data()
{
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("indexOfRecord4");
    // With unique, repeats are dropped and first occurrences keep their order: a,b,a,c,b gives
    // a,b,c. Record 4, "c", therefore sits at index 2 instead of 3.
    QTest::newRow("every row") << false << QStringList{u"a"_s, u"b"_s, u"a"_s, u"c"_s, u"b"_s} << 3;
    QTest::newRow("unique") << true << QStringList{u"a"_s, u"b"_s, u"c"_s} << 2;
}

void TestUnits::boundComboListsColumn()
{
    QFETCH(bool, unique);
    QFETCH(QStringList, items);
    QFETCH(int, indexOfRecord4);
    QObject owner;
    DataSource *source = makeSource({u"a"_s, u"b"_s, u"a"_s, u"c"_s, u"b"_s}, &owner);
    ComboBox box;
    // Text shown before binding must survive, because binding fills the list without selecting
    // anything and leaves the index at -1.
    box.setEditText(QStringLiteral("我的配方"));
    QSignalSpy chosen(&box, &ComboBox::itemChosen);
    bind::combo(&box, source, QStringLiteral("名称"), unique);

    QStringList listed;
    for (int i = 0; i < box.count(); ++i)
        listed << box.itemText(i);
    QCOMPARE(listed, items);
    QCOMPARE(box.currentIndex(), -1);
    QCOMPARE(box.currentText(), QStringLiteral("我的配方"));

    // goTo takes a one-based record number.
    source->goTo(4);
    QCOMPARE(box.currentIndex(), indexOfRecord4);
    QCOMPARE(box.currentText(), QStringLiteral("c"));

    // A redisplay rebuilds the list and keeps what the box shows.
    source->setCell(5, 1, QStringLiteral("d"));
    source->redisplay();
    // Record 5 now holds "d", which comes last in both lists: a,b,a,c,d in full, or a,b,c,d when
    // unique.
    QCOMPARE(box.itemText(box.count() - 1), QStringLiteral("d"));
    QCOMPARE(box.currentText(), QStringLiteral("c"));

    // A row appended by code moves no record: the box keeps the typed text.
    box.setEditText(QStringLiteral("新"));
    const int before = box.count();
    source->appendRows(1);
    QCOMPARE(box.count(), before + 1);
    QCOMPARE(box.currentText(), QStringLiteral("新"));
    // The spy was attached before binding, so the binding, the record moves, the rebuild and the
    // append together raised no itemChosen.
    QCOMPARE(chosen.count(), 0);
}

void TestUnits::boundListIndexIsRecordMinusOne()
{
    QObject owner;
    // The two "x" rows still get one list row each; the list is not made unique.
    DataSource *source = makeSource({u"x"_s, u"x"_s, u"y"_s, u"z"_s}, &owner);
    ListBox box;
    QSignalSpy chosen(&box, &ListBox::itemChosen);
    bind::list(&box, source, QStringLiteral("名称"));
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.currentRow(), -1);
    source->appendRows(1); // moves no record, so selects nothing
    QCOMPARE(box.count(), 5);
    QCOMPARE(box.currentRow(), -1);
    // Record 3 maps to list row 2. last() then moves to the appended record 5, which is list row
    // 4.
    source->goTo(3);
    QCOMPARE(box.currentRow(), 2);
    source->last();
    QCOMPARE(box.currentRow(), 4);
    QCOMPARE(chosen.count(), 0); // code moves are not the user's choice
}

void TestUnits::gridCursorIsOneBased()
{
    QObject owner;
    DataSource *source = makeSource({u"a"_s, u"b"_s, u"c"_s}, &owner);
    Grid grid;
    grid.setSource(source);
    // A freshly attached grid starts at record 1, column 1.
    QCOMPARE(grid.cursorRow(), 1);
    QCOMPARE(grid.cursorColumn(), 1);

    QSignalSpy moved(&grid, &Grid::cursorMoved);
    grid.setCursor(3, 2);
    QCOMPARE(grid.cursorRow(), 3);
    QCOMPARE(grid.cursorColumn(), 2);
    QCOMPARE(moved.count(), 1);
    // cursorMoved carries the one-based row, then the column.
    QCOMPARE(moved.at(0).at(0).toInt(), 3);
    QCOMPARE(moved.at(0).at(1).toInt(), 2);

    grid.setCursor(9, 1); // outside: the cursor stays
    QCOMPARE(grid.cursorRow(), 3);

    // The selection is set through zero-based indexes (rows 1 to 2, column 1) and is reported
    // one-based as row 2, column 2.
    grid.selectionModel()->select(QItemSelection(source->index(1, 1), source->index(2, 1)),
                                  QItemSelectionModel::ClearAndSelect);
    QCOMPARE(grid.selectionFirstRow(), 2);
    QCOMPARE(grid.selectionFirstColumn(), 2);
}

void TestUnits::gridUserEdit_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
}

void TestUnits::gridUserEdit()
{
    QFETCH(bool, readOnly);
    QObject owner;
    DataSource *source = makeSource({u"a"_s, u"b"_s}, &owner);
    source->setReadOnly(readOnly);
    Grid grid;
    grid.resize(300, 200);
    grid.setSource(source);
    grid.show();
    // The grid must be exposed before edit() can open a real editor widget.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy edited(&grid, &Grid::cellEdited);

    grid.setCursor(2, 2);
    // QAbstractItemView::edit logs this warning when the index cannot be edited; declaring it
    // keeps the warning from failing the test.
    if (readOnly)
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    // Index (1,1) is zero-based, the same cell as cursor (2,2).
    grid.edit(source->index(1, 1));
    auto *editor = grid.findChild<QLineEdit *>();
    QCOMPARE(editor != nullptr, !readOnly);
    if (editor) {
        // selectAll makes the typed text replace "n2" instead of adding to it.
        editor->selectAll();
        typeText(editor, QStringLiteral("新值"));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // The delegate commits on Return through a queued call.
    QTRY_COMPARE(source->cell(2, 2), readOnly ? QStringLiteral("n2") : QStringLiteral("新值"));
    // One edit raises exactly one cellEdited, carrying the one-based row and column of the changed
    // cell.
    QCOMPARE(edited.count(), readOnly ? 0 : 1);
    if (!readOnly) {
        QCOMPARE(edited.at(0).at(0).toInt(), 2);
        QCOMPARE(edited.at(0).at(1).toInt(), 2);
    }
    // Code writes are not the user's edits.
    source->setCell(1, 1, QStringLiteral("code"));
    QCOMPARE(edited.count(), readOnly ? 0 : 1);

    // An edit that leaves the text as it was changes nothing.
    if (!readOnly) {
        grid.edit(source->index(1, 1));
        QTest::keyClick(grid.findChild<QLineEdit *>(), Qt::Key_Return);
        // The wait gives the queued commit time to run before the check that no second signal
        // came.
        QTest::qWait(20);
        QCOMPARE(edited.count(), 1);
    }
}

void TestUnits::gridPastesBlock_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("column2");
    QTest::addColumn<int>("events");
    // Pasting at cursor (2,1), the first line fills row 2 from column 1. "z" would fall in a third
    // column the table lacks, and "lost" in a fourth row it lacks. The whole paste raises one
    // cellEdited, for its top-left cell (2,1). In the "same text" row, "b" lands on a cell that
    // already holds "b", so no signal is raised.
    QTest::newRow("block clipped to the table") << false << QStringLiteral("x\ty\tz\r\np\tq\r\nlost\r\n")
                                                << QStringList{u"n1"_s, u"y"_s, u"q"_s} << 1;
    QTest::newRow("read-only") << true << QStringLiteral("x") << QStringList{u"n1"_s, u"n2"_s, u"n3"_s} << 0;
    QTest::newRow("same text") << false << QStringLiteral("b") << QStringList{u"n1"_s, u"n2"_s, u"n3"_s} << 0;
}

void TestUnits::gridPastesBlock()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, column2);
    QFETCH(int, events);
    QObject owner;
    DataSource *source = makeSource({u"a"_s, u"b"_s, u"c"_s}, &owner);
    source->setReadOnly(readOnly);
    Grid grid;
    grid.setSource(source);
    grid.show();
    grid.setCursor(2, 1);
    QSignalSpy edited(&grid, &Grid::cellEdited);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keySequence(&grid, QKeySequence::Paste);
    // Column 2 shows which cells the paste reached; row 1 lies above the cursor and keeps "n1".
    QCOMPARE((QStringList{source->cell(1, 2), source->cell(2, 2), source->cell(3, 2)}), column2);
    QCOMPARE(edited.count(), events);
    if (events) {
        QCOMPARE(source->cell(2, 1), QStringLiteral("x"));
        QCOMPARE(source->cell(3, 1), QStringLiteral("p"));
        QCOMPARE(edited.at(0).at(0).toInt(), 2);
        QCOMPARE(edited.at(0).at(1).toInt(), 1);
    }
}

void TestUnits::gridKeepsCursorOverRedisplay()
{
    QObject owner;
    DataSource *source = makeSource({u"a"_s, u"b"_s, u"c"_s}, &owner);
    Grid grid;
    grid.setSource(source);
    grid.setCursor(3, 2);
    source->redisplay();
    QCOMPARE(grid.cursorRow(), 3);
    QCOMPARE(grid.cursorColumn(), 2);
    source->deleteRows(2, 2);
    // After rows from 2 on are deleted, the cursor ends on row 1 instead of its old row 3.
    QCOMPARE(grid.cursorRow(), 1);
}

void TestUnits::gridTitleIsNeverSelected_data()
{
    // Row 1 is a title merged over all three columns, row 2 a label merged
    // over two; the cell clicked, and whether a selection shows then.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("selected");
    QTest::newRow("title") << 1 << 1 << false;
    QTest::newRow("two merged cells") << 2 << 1 << true;
    QTest::newRow("plain cell") << 3 << 3 << true;
}

void TestUnits::gridTitleIsNeverSelected()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, selected);
    QObject owner;
    auto *provider = new GenericProvider;
    provider->resize(3, 3);
    auto *source = new DataSource(provider, &owner);
    // Matching the data comment, {1,1,1,3} covers row 1 across three columns and {2,1,1,2} covers
    // row 2 across two.
    source->format().spans = {CellSpan{1, 1, 1, 3}, CellSpan{2, 1, 1, 2}};
    Grid grid;
    grid.setSource(source);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCursor(3, 2); // a selection to replace
    // visualRect takes a zero-based index, hence the minus ones.
    const QRect cell = grid.visualRect(source->index(row - 1, column - 1));
    QVERIFY(kvtest::clickUnit(grid.viewport(), cell.center()));
    QCOMPARE(grid.cursorRow(), row);
    // A click on the title moves the cursor there but leaves nothing selected; other cells select
    // as usual.
    QCOMPARE(grid.selectionModel()->hasSelection(), selected);
    // Moving onto the title by key selects nothing either.
    grid.setCursor(2, 1);
    // From row 2, Up lands on the title.
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.cursorRow(), 1);
    QVERIFY(!grid.selectionModel()->hasSelection());
}

void TestUnits::gridScalesItsSheet()
{
    QObject owner;
    DataSource *source = makeSource({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, &owner);
    Grid grid;
    grid.setSource(source);
    grid.verticalHeader()->setDefaultSectionSize(20);
    grid.setRowHeight(1, 40);
    grid.setColumnWidth(0, 100);
    // Every size is multiplied by 0.9: column 100 becomes 90, row 1 at 40 becomes 36, and the
    // default of 20 becomes 18.
    grid.scaleSheet(0.9);
    QCOMPARE(grid.columnWidth(0), 90);
    QCOMPARE(grid.rowHeight(0), 18);
    QCOMPARE(grid.rowHeight(1), 36);
    QCOMPARE(grid.rowHeight(3), 18);
    // The rows at the default height go with the default, in one step
    // however many rows the sheet holds.
    QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 18);
}

void TestUnits::editBoxRefusesInput_data()
{
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ascii to the limit") << 4 << false << QStringLiteral("abcdef") << QStringLiteral("abcd");
    // Each Chinese character counts two bytes: a(1) + 配(2) + 方(2) = 5 fills the limit, so "b" is
    // refused.
    QTest::newRow("chinese counts two") << 5 << false << QStringLiteral("a配方b") << QStringLiteral("a配方");
    // The limit counts as the record files do: a character beyond the basic
    // plane (two UTF-16 units) takes two bytes, not four.
    QTest::newRow("rare character counts two") << 3 << false << QStringLiteral("a\U00020000b")
                                               << QStringLiteral("a\U00020000");
    // Numeric mode keeps digits, minus and point and drops letters, so "1a2-3.b5" becomes
    // "12-3.5".
    QTest::newRow("numeric only") << 0 << true << QStringLiteral("1a2-3.b5") << QStringLiteral("12-3.5");
    // A limit of 0 means no limit.
    QTest::newRow("no limit") << 0 << false << QStringLiteral("配方abc") << QStringLiteral("配方abc");
}

void TestUnits::editBoxRefusesInput()
{
    QFETCH(int, maxBytes);
    QFETCH(bool, numeric);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    EditBox box;
    box.setMaxBytes(maxBytes);
    box.setNumericOnly(numeric);
    QSignalSpy keys(&box, &EditBox::keyDown);
    typeText(&box, typed);
    QCOMPARE(box.text(), kept);
    QCOMPARE(keys.count(), typed.toUcs4().size()); // every key is reported, refused or not
    // The limits apply only to typed keys; text set by code is kept whole even past the byte limit
    // and with non-numeric characters.
    box.setText(QStringLiteral("代码写入的长文本"));
    QCOMPARE(box.text(), QStringLiteral("代码写入的长文本"));
}

void TestUnits::userChoicesOnly()
{
    QWidget window;
    window.resize(400, 300);
    auto *list = new ListBox(&window);
    list->setGeometry(0, 0, 120, 120);
    auto *date = new DateBox(&window);
    date->setGeometry(130, 0, 140, 22);
    auto *grid = new Grid(&window);
    grid->setGeometry(130, 40, 260, 200);
    auto *combo = new ComboBox(&window);
    combo->setGeometry(0, 130, 120, 22);
    QObject owner;
    grid->setSource(makeSource({u"a"_s, u"b"_s}, &owner));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy listChosen(list, &ListBox::itemChosen);
    QSignalSpy dateChosen(date, &DateBox::dateChosen);
    QSignalSpy gridFocus(grid, &Grid::gotFocus);
    QSignalSpy comboFocus(combo, &ComboBox::gotFocus);

    list->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    list->setCurrentRow(0);
    // addItems and setCurrentRow by code raise no itemChosen; only the click does, carrying the
    // zero-based row 2 of the third item.
    QCOMPARE(listChosen.count(), 0);
    QVERIFY(kvtest::clickUnit(list->viewport(), list->visualItemRect(list->item(2)).center()));
    QCOMPARE(listChosen.count(), 1);
    QCOMPARE(listChosen.at(0).at(0).toInt(), 2);

    // A new DateBox starts at the current time; the check allows up to an hour of difference.
    QVERIFY(date->dateTime().secsTo(QDateTime::currentDateTime()) < 3600); // starts now
    date->setDate(QDate(2020, 5, 6));
    QCOMPARE(dateChosen.count(), 0);
    // The shown text has no zero padding: 2020-05-06 reads "2020年5月6日".
    QCOMPARE(date->text(), QStringLiteral("2020年5月6日"));
    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    // Stepping the day with the Up key is a user choice: it raises dateChosen once and moves the
    // 6th to the 7th.
    QTest::keyClick(date, Qt::Key_Up);
    QCOMPARE(dateChosen.count(), 1);
    QCOMPARE(date->date(), QDate(2020, 5, 7));

    grid->setFocus();
    // Giving the grid focus raises gotFocus once.
    QCOMPARE(gridFocus.count(), 1);
    grid->edit(grid->source()->index(0, 0));
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_X);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(grid->source()->cell(1, 1), QStringLiteral("x"));
    // After Return the editor closes and the focus goes back to the grid.
    QTRY_VERIFY(grid->hasFocus());
    QCOMPARE(gridFocus.count(), 1); // its own editor handing back the focus

    combo->setFocus();
    QCOMPARE(comboFocus.count(), 1);
}

// The latest day bounds what the calendar offers; the value stays as it is,
// also after the calendar opens and closes without a choice.
void TestUnits::dateBoxLatestDayLimitsOnlyTheCalendar()
{
    QWidget window;
    window.resize(300, 100);
    auto *date = new DateBox(&window);
    date->setGeometry(10, 10, 140, 22);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy chosen(date, &DateBox::dateChosen);
    const QDate later(2026, 3, 7), latest(2026, 3, 6);
    date->setDate(later);
    // The latest day, one day before the set date, does not clamp the date already shown.
    date->setLatestDay(latest);
    QCOMPARE(date->latestDay(), latest);
    QCOMPARE(date->date(), later);
    // The drop-down arrow at the box's right end opens the calendar.
    QVERIFY(kvtest::clickUnit(date, QPoint(date->width() - 6, date->height() / 2)));
    QCalendarWidget *calendar = date->calendarWidget();
    QTRY_VERIFY(calendar->window()->isVisible());
    QCOMPARE(calendar->maximumDate(), latest);
    QCOMPARE(date->date(), later);
    // Escape closes the calendar with no choice, so the date is neither clamped nor reported as
    // chosen.
    QTest::keyClick(calendar->window(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->window()->isVisible());
    QCOMPARE(date->date(), later);
    QCOMPARE(chosen.count(), 0);
}

void TestUnits::passwordBoxMasksWithStars()
{
    EditBox box;
    box.setPasswordMode(true);
    box.setText(QStringLiteral("secret"));
    // Each of the six characters shows as one star.
    QCOMPARE(box.displayText(), QStringLiteral("******"));
    box.setPasswordMode(false);
    QCOMPARE(box.displayText(), QStringLiteral("secret"));
}

void TestUnits::comboDropDownAsksFirst()
{
    ComboBox box;
    box.setEditText(QStringLiteral("typed"));
    int itemsWhenAsked = -1;
    // The handler runs before the popup appears: it sees the box still empty and fills it, and the
    // popup then lists the two added items.
    connect(&box, &ComboBox::aboutToDropDown, this, [&] {
        itemsWhenAsked = box.count();
        box.addItems({QStringLiteral("A-1"), QStringLiteral("A-2")});
    });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    QCOMPARE(itemsWhenAsked, 0);
    QVERIFY(box.view()->isVisible());
    QCOMPARE(box.view()->model()->rowCount(), 2);
    box.hidePopup();
}

void TestUnits::htmlViewTakesEitherSeparator()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("help")));
    QFile page(dir.filePath(QStringLiteral("help/系统说明.htm")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>help page body</p></body></html>");
    page.close();

    HtmlView view;
    const QString address = QStringLiteral("file:///") + dir.path() + QStringLiteral("\\help\\系统说明.htm");
    view.setAddress(address);
    QCOMPARE(view.address(), address);
    QCOMPARE(view.source().toLocalFile(), page.fileName());
    QVERIFY(view.toPlainText().contains(QStringLiteral("help page body")));
}

void TestUnits::dateBoxShowsWholeDate_data()
{
    // The program's font and the sizes the windows lay date boxes out at.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("query window, 112 wide") << QSize(112, 24) << true;
    QTest::newRow("main window, 136 wide") << QSize(136, 20) << false;
    QTest::newRow("wide") << QSize(240, 24) << false;
}

void TestUnits::dateBoxShowsWholeDate()
{
    QFETCH(QSize, size);
    QFETCH(bool, shrinks);
    QFont program(QStringLiteral("WenQuanYi Micro Hei"));
    program.setPixelSize(12);
    QWidget window;
    window.setFont(program);
    auto *box = new DateBox(&window);
    box->setGeometry(QRect(QPoint(10, 10), size));
    box->setDate(QDate(2026, 12, 28));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit *text = box->findChild<QLineEdit *>();
    QCOMPARE(text->text(), u"2026年12月28日"_s);
    QCOMPARE(box->size(), size);
    // Only the 112-wide box drops below the 12 px font; at 136 px or wider the font keeps 12 px.
    QCOMPARE(QFontInfo(text->font()).pixelSize() < 12, shrinks);
    // Every character inside the line edit's text area.
    const int room = text->contentsRect().width() - 4;
    QVERIFY2(QFontMetrics(text->font()).horizontalAdvance(text->text()) < room,
             qPrintable(QStringLiteral("%1 px for %2").arg(QFontMetrics(text->font()).horizontalAdvance(text->text())).arg(room)));
}

void TestUnits::placeNamesParentsAndSizes_data()
{
    QTest::addColumn<bool>("fitText");
    QTest::addColumn<int>("width"); // pixels, or the margin beside the text
    QTest::addColumn<bool>("parentShown");
    QTest::newRow("pixels") << false << 57 << false;
    QTest::newRow("as wide as its text") << true << 0 << false;
    QTest::newRow("text and a margin, into a shown parent") << true << 2 << true;
}

// A text width is taken in the font the unit was made with, before a parent
// with another font takes it in: layouts rely on that for their pixels.
void TestUnits::placeNamesParentsAndSizes()
{
    QFETCH(bool, fitText);
    QFETCH(int, width);
    QFETCH(bool, parentShown);
    QWidget parent;
    QFont large = parent.font();
    // The parent's font is three times larger, so a width taken from it would differ from
    // textPixels.
    large.setPointSize(large.pointSize() * 3);
    parent.setFont(large);
    if (parentShown)
        parent.show();
    const QString text = QStringLiteral("配方代号");
    // A parentless label in the default font gives the width the placed label must use.
    const int textPixels = QLabel(text).sizeHint().width();

    QLabel *label = place(new QLabel(text), "标签2", &parent, 172, 13, fitText ? textWidth(width) : width, 16);

    QCOMPARE(label->objectName(), QStringLiteral("标签2"));
    QCOMPARE(label->parentWidget(), &parent);
    // With fitText the expected width is textPixels plus the width value, for example textPixels +
    // 2 in the margin row; otherwise it is the plain pixel count, 57.
    QCOMPARE(label->geometry(), QRect(172, 13, fitText ? textPixels + width : width, 16));
    // The label ends up visible exactly when its parent is shown. A child added to an already
    // shown parent is not shown by Qt on its own, so place takes care of that.
    QCOMPARE(label->isVisible(), parentShown);
}

QTEST_MAIN(TestUnits)
#include "tst_units.moc"
