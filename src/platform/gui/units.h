#pragma once
// The units that window layouts place: thin Qt widgets that raise the events
// the handlers bind to, plus the binding of boxes to data sources. Each unit
// keeps its layout name as objectName; what a person reads on it is its text
// or its accessible name.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>

namespace kv {

class DataSource;

// The width a unit is placed with: a number of pixels, or textWidth().
struct UnitWidth {
    UnitWidth(int px) : pixels(px) {} // a plain number is pixels
    int pixels;
    bool ofText = false;
};
// As wide as the unit's text: its size hint before it is placed, plus
// `margin` pixels.
inline UnitWidth textWidth(int margin = 0)
{
    UnitWidth width(margin);
    width.ofText = true;
    return width;
}

// Places a unit and hands it back as it came: its layout name as objectName,
// its parent, its geometry (left, top, width, height). Every layout places
// its units through this, so a line reads "what, name, where" in one order:
//     u.按钮1 = place(new QPushButton(QStringLiteral("确定")), "按钮1", panel, 97, 117, 80, 20);
QWidget *placeUnit(QWidget *unit, QAnyStringView name, QWidget *parent, int left, int top, UnitWidth width, int height);
template <class T> T *place(T *unit, QAnyStringView name, QWidget *parent, int left, int top, UnitWidth width, int height)
{
    placeUnit(unit, name, parent, left, top, width, height);
    return unit;
}

// A button drawn from an SVG picture (":/art/<picture>.svg") with hover and
// pressed states drawn over it. The label is its accessible name and tooltip.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString &picture, const QString &label, QWidget *parent = nullptr);
    void setPicture(const QString &picture);
    QString picture() const { return m_picture; }
protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
private:
    QString m_picture;
    bool m_hover = false;
};

// A panel; optionally painted with a picture. Its paint raises redraw().
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr, const QString &picture = {});
    void setPicture(const QString &picture);
Q_SIGNALS:
    void redraw(const QRect &rect);
protected:
    void paintEvent(QPaintEvent *) override;
private:
    QString m_picture;
};

// A label that shows a figure: a text too wide for the label is drawn in a
// smaller font until it fits, so no digit is cut off and nothing spills over
// the units beside it.
class NumberLabel : public QLabel {
    Q_OBJECT
public:
    explicit NumberLabel(const QString &text = {}, QWidget *parent = nullptr);
    // The font the text is drawn in at the label's present width.
    QFont fittedFont() const;
protected:
    void paintEvent(QPaintEvent *) override;
};

// Single-line edit box. maxBytes counts a non-ASCII character as two bytes.
class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget *parent = nullptr);
    void setMaxBytes(int bytes);             // 0: no limit
    void setNumericOnly(bool on);            // digits, "-" and "." only
    void setPasswordMode(bool on);           // mask character "*"
    // The first focus, by mouse or keyboard, selects the whole text, so what
    // is typed replaces a shown placeholder.
    void setSelectAllOnFirstFocus(bool on) { m_selectAllOnFocus = on; }
Q_SIGNALS:
    void keyDown(int key, int modifiers);    // before the box handles the key
    void gotFocus();
protected:
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
private:
    int m_maxBytes = 0;
    bool m_selectAllOnFocus = false;
    bool m_selectAllOnPress = false;         // focus came with a press that would move the cursor
};

// Multi-line edit box. Tab and Shift+Tab move the focus, as in every other
// unit; Ctrl+Tab puts a tab into the text.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);
Q_SIGNALS:
    void gotFocus();
    void lostFocus();
protected:
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
};

// Editable drop-down combo box. itemChosen fires when the user picks an item
// from the list (not when code changes the text).
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);
    void setMaxBytes(int bytes);
    void showPopup() override;               // raises aboutToDropDown first
Q_SIGNALS:
    void aboutToDropDown();
    void itemChosen(int index);
    void gotFocus();
protected:
    void focusInEvent(QFocusEvent *) override;
};

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
Q_SIGNALS:
    void itemChosen(int index);              // the user selected an item
protected:
    bool event(QEvent *) override;
    bool viewportEvent(QEvent *) override;
private:
    int m_userInput = 0;                     // > 0 while a mouse or key event is handled
};

// A date box shows the whole date at the size it is laid out: a date too
// wide for the box is drawn in a smaller font, never cut off.
class DateBox : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr); // starts at now
    // The latest day the calendar offers (invalid: no limit). Unlike the
    // box's maximum it never changes the value: a later date stays.
    void setLatestDay(const QDate &day);
    QDate latestDay() const { return m_latestDay; }
Q_SIGNALS:
    void dateChosen(const QDateTime &when);      // the user changed the date
protected:
    bool event(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;
private:
    void limitCalendar();
    void fitFont();
    int m_userInput = 0;                         // > 0 while a mouse or key event is handled
    QDate m_latestDay;
    QFont m_fullFont;                            // the font asked for; shown when the date fits
    bool m_fitting = false;
};

// A grid over a data source. Cursor and selection are 1-based.
class Grid : public QTableView {
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    void setSource(DataSource *source);
    DataSource *source() const { return m_source; }
    int cursorRow() const;
    int cursorColumn() const;
    void setCursor(int row, int column);
    // Puts the cursor on a cell, selects it and scrolls it into view: a row
    // just added or inserted is shown where the user can see and type.
    void showCell(int row, int column = 1);
    // Appends a blank row to the source and shows it as showCell() does.
    void appendShownRow();
    int selectionFirstRow() const;
    int selectionFirstColumn() const;
    void setDefaultBackground(const QColor &colour);
    // Applies the source's sheet format (column widths, row heights, spans).
    void applyFormat();
    // Shows the sheet at `factor` of its size: column widths, row heights
    // and the font. With `fitWithin`, widths are rounded down, so a sheet
    // scaled to fit a width does not overshoot it.
    void scaleSheet(double factor, bool fitWithin = false);
    // Every row not of a height of its own gets `pixels`: one update of the
    // view, however many rows the grid holds.
    void setDefaultRowHeight(int pixels);
    // Stores what is typed into a cell editor still open, as Enter would, and
    // closes it. False, with the editor left open, when the source refused
    // the text (its handler says why).
    bool commitOpenEditor();
Q_SIGNALS:
    void gotFocus();
    void cellEdited(int row, int column);    // the user changed a cell
    void cursorMoved(int row, int column);   // the current cell changed
    void leftButtonDown(int row, int column);
protected:
    void focusInEvent(QFocusEvent *) override;
    void keyPressEvent(QKeyEvent *) override;   // Ctrl+V pastes a block at the cursor
    void mousePressEvent(QMouseEvent *) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A title merged across the whole sheet is never selected: chosen, it
    // would show as one solid band.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
private:
    DataSource *m_source = nullptr;
};

class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(QWidget *parent = nullptr);
    // A "file:///" address with either separator.
    void setAddress(const QString &address);
    QString address() const { return m_address; }
private:
    QString m_address;
};

// Binding of boxes to a data source's column, by column name.
namespace bind {
// Shows the current record's value; writes typed text back when the current
// record is about to change (not while the source is read-only).
void edit(QLineEdit *box, DataSource *source, const QString &column);
void text(QPlainTextEdit *box, DataSource *source, const QString &column);
// Writes what the user typed into the boxes bound to `source` and has not
// yet been stored, as a move of the current record would.
void storeTyped(DataSource *source);
// Lists the column of every row (each value once when `unique`); selects the
// current record's item when the current record changes. Nothing is selected
// when the list is first filled.
void combo(QComboBox *box, DataSource *source, const QString &column, bool unique = false);
void list(QListWidget *box, DataSource *source, const QString &column);
} // namespace bind

} // namespace kv
