#include "platform/core/sheetpainter.h"
#include "platform/core/datasource.h"
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <memory>

// Pages are laid out in device pixels: a sheet measure in tenths of a
// millimetre times the device resolution and the zoom. Painting starts at the
// top left corner of the page's paint rectangle (inside the margins), which
// QPrinter and QPdfWriter both put at the painter's origin.

namespace kv {

namespace {

constexpr qreal kTenthsPerInch = 254.0;
constexpr qreal kEpsilon = 0.5; // pixels of slack so that an exact fit still fits
constexpr int kMaxRepeatedRows = 10000;

// A row placed on a page; copies repeat the sheet's last row to fill the page,
// or the heading rows at the top of a continuation page. A flowing row's
// part holds its text lines [lineFrom, lineTo).
struct Slot {
    int row = 0;
    bool copy = false;
    qreal y = 0, height = 0;
    int lineFrom = -1, lineTo = -1;
};

struct Page {
    int band = 0;          // index into Layout::bands
    QVector<Slot> slots;
};

struct Layout {
    qreal kx = 1, ky = 1;      // pixels per tenth of a millimetre, zoom included
    qreal zoom = 1;
    qreal mmX = 1, mmY = 1;    // pixels per millimetre, without zoom
    qreal width = 0, height = 0; // the paint rectangle
    qreal contentTop = 0;       // below a page-number strip at the top
    qreal numberTop = 0, numberHeight = 0;
    QVector<QVector<int>> bands; // columns printed side by side on one page
    QVector<Page> pages;
};

QFont sheetFont(int tenths, bool bold, qreal zoom)
{
    QFont font(sheetFontFamily());
    // A size in tenths of a millimetre is the character height; fonts take points.
    font.setPointSizeF(qMax<qreal>(0.5, tenths / kTenthsPerInch * 72.0 * zoom));
    font.setBold(bold);
    return font;
}

// The padding between a cell's edge and its text.
QPointF cellPadding(const Layout &l)
{
    return {0.8 * l.mmX * l.zoom, 0.3 * l.mmY * l.zoom};
}

// A cell text laid out in lines at a width, as a flowing row prints it.
std::unique_ptr<QTextLayout> flowingLines(const QString &text, const CellFormat &format, const SheetFormat &f,
                                          const Layout &l, QPaintDevice *device, qreal width)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int size = format.fontSize > 0 ? format.fontSize : f.defaultFontSize;
    auto layout = std::make_unique<QTextLayout>(lines, sheetFont(size, format.bold, l.zoom), device);
    QTextOption option(Qt::Alignment(format.alignment & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(qMax<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

qreal zoomFactor(int zoom, qreal sheetWidth, qreal pageWidth)
{
    if (zoom == -1 || zoom == -2) {
        if (sheetWidth <= 0)
            return 1;
        const qreal fit = pageWidth / sheetWidth;
        return zoom == -1 ? fit : qMin<qreal>(1, fit);
    }
    if (zoom >= 20 && zoom <= 1000)
        return zoom / 100.0;
    return 1;
}

Layout makeLayout(const DataSource &source, QPaintDevice *device)
{
    const SheetFormat &f = source.format();
    const PrintSettings &p = source.printSettings();
    Layout l;
    const qreal dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    l.mmX = dpiX / 25.4;
    l.mmY = dpiY / 25.4;
    l.width = device->width();
    l.height = device->height();

    qreal areaHeight = l.height;
    if (p.pageNumberPosition >= 1 && p.pageNumberPosition <= 4) {
        l.numberHeight = 8 * l.mmY;
        areaHeight -= l.numberHeight;
        if (p.pageNumberPosition >= 3) {
            l.contentTop = l.numberHeight;
            l.numberTop = 0;
        } else {
            l.numberTop = areaHeight;
        }
    }

    qreal sheetWidth = 0;
    for (int c = 1; c <= source.columns(); ++c)
        sheetWidth += f.columnWidth(c) * dpiX / kTenthsPerInch;
    l.zoom = zoomFactor(p.zoom, sheetWidth, l.width);
    l.kx = dpiX / kTenthsPerInch * l.zoom;
    l.ky = dpiY / kTenthsPerInch * l.zoom;

    // Columns wider than the page continue on further pages, as in a spreadsheet.
    QVector<int> band;
    qreal x = 0;
    for (int c = 1; c <= source.columns(); ++c) {
        const qreal w = qMax(0, f.columnWidth(c)) * l.kx;
        if (!band.isEmpty() && x + w > l.width + kEpsilon) {
            l.bands.append(band);
            band.clear();
            x = 0;
        }
        band.append(c);
        x += w;
    }
    if (!band.isEmpty() || l.bands.isEmpty())
        l.bands.append(band);

    int firstRow = 1, lastRow = source.rows();
    if (p.rangeKind == 2) {
        firstRow = qMax(1, p.rangeFirst);
        if (p.rangeLast > 0)
            lastRow = qMin(lastRow, p.rangeLast);
    }

    // Rows per page is an upper bound: a page never runs past its paper, and a
    // row never splits (a row taller than a page gets a page of its own), but
    // for a flowing row, which splits between its text lines.
    auto rowHeight = [&](int r) { return qMax(0, f.rowHeight(r)) * l.ky; };
    QVector<QVector<Slot>> rowPages(1);
    qreal y = 0;
    int headingSlots = 0; // repeated headings at the top of the current page
    const bool headings = f.headingFirst >= firstRow && f.headingFirst <= f.headingLast && f.headingLast < lastRow;
    qreal headingHeight = 0;
    if (headings)
        for (int h = f.headingFirst; h <= f.headingLast; ++h)
            headingHeight += rowHeight(h);
    auto pageEmpty = [&] { return rowPages.constLast().size() <= headingSlots; };
    auto place = [&](Slot slot) {
        slot.y = y;
        rowPages.last().append(slot);
        y += slot.height;
    };
    // A new page; below the headings it starts with them, unless they would
    // leave no room for the rows they head.
    auto breakBefore = [&](int r) {
        rowPages.append(QVector<Slot>());
        y = 0;
        headingSlots = 0;
        if (!headings || r <= f.headingLast || headingHeight > areaHeight / 2
            || (p.rowsPerPage > 0 && f.headingLast - f.headingFirst + 1 >= p.rowsPerPage))
            return;
        for (int h = f.headingFirst; h <= f.headingLast; ++h)
            place(Slot{h, true, 0, rowHeight(h)});
        headingSlots = int(rowPages.constLast().size());
    };
    // Whether `count` more slots `h` high fit on the current page.
    auto fits = [&](qreal h, int count) {
        if (pageEmpty())
            return true;
        if (p.rowsPerPage > 0 && rowPages.constLast().size() + count > p.rowsPerPage)
            return false;
        return y + h <= areaHeight + kEpsilon;
    };
    const int keepFrom = f.keptRows > 0 ? qMax(firstRow, lastRow - f.keptRows + 1) : 0;
    const QPointF pad = cellPadding(l);
    for (int r = firstRow; r <= lastRow; ++r) {
        const qreal h = rowHeight(r);
        if (r == keepFrom) {
            qreal kept = 0;
            for (int k = keepFrom; k <= lastRow; ++k)
                kept += rowHeight(k);
            if (!fits(kept, lastRow - keepFrom + 1))
                breakBefore(r);
        }
        if (r == f.flowingRow) {
            // The row's text cell: its own cell or the merged area it starts.
            int column = 0;
            qreal width = 0;
            for (int c = 1; c <= source.columns() && !column; ++c) {
                const CellSpan *span = f.spanAt(r, c);
                if (span && (span->rows > 1 || span->row != r || span->column != c))
                    continue;
                if (source.cell(r, c).isEmpty())
                    continue;
                column = c;
                for (int k = c; k < c + (span ? span->columns : 1); ++k)
                    width += qMax(0, f.columnWidth(k)) * l.kx;
            }
            const auto text = column ? flowingLines(source.cell(r, column), f.cell(r, column), f, l, device,
                                                    width - 2 * pad.x())
                                     : nullptr;
            const int count = text ? text->lineCount() : 0;
            auto lineTop = [&](int i) { return text->lineAt(i).y(); };
            auto linesHeight = [&](int from, int to) {
                return text->lineAt(to - 1).y() + text->lineAt(to - 1).height() - lineTop(from);
            };
            if (count > 0 && linesHeight(0, count) + 2 * pad.y() > h + kEpsilon) {
                for (int from = 0; from < count;) {
                    if (!fits(0, 1))
                        breakBefore(r);
                    int to = from;
                    while (to < count && y + linesHeight(from, to + 1) + 2 * pad.y() <= areaHeight + kEpsilon)
                        ++to;
                    if (to == from) {
                        if (!pageEmpty()) {
                            breakBefore(r);
                            continue;
                        }
                        to = from + 1; // a line taller than a page
                    }
                    place(Slot{r, false, 0, linesHeight(from, to) + 2 * pad.y(), from, to});
                    from = to;
                    if (from < count)
                        breakBefore(r);
                }
                continue;
            }
        }
        if (!fits(h, 1))
            breakBefore(r);
        place(Slot{r, false, 0, h});
    }
    if (p.repeatLastRow && lastRow >= firstRow) {
        const qreal h = qMax(0, f.rowHeight(lastRow)) * l.ky;
        for (int i = 0; h >= 1 && i < kMaxRepeatedRows; ++i) {
            const QVector<Slot> &cur = rowPages.constLast();
            if ((p.rowsPerPage > 0 && cur.size() >= p.rowsPerPage) || y + h > areaHeight + kEpsilon)
                break;
            rowPages.last().append(Slot{lastRow, true, y, h});
            y += h;
        }
    }

    for (int b = 0; b < l.bands.size(); ++b)
        for (const QVector<Slot> &slots : std::as_const(rowPages))
            l.pages.append(Page{b, slots});
    return l;
}

// A page range picked in a print dialog; 0 where none was picked.
struct Picked {
    int from = 0, to = 0;
};

// Pages to paint, as indexes into Layout::pages: the print settings' page
// range and odd/even choice, then a page range picked in the print dialog.
QVector<int> selectPages(const Layout &l, const PrintSettings &p, Picked picked)
{
    int from = 1, to = int(l.pages.size());
    if (p.rangeKind == 1) {
        from = qMax(1, p.rangeFirst);
        if (p.rangeLast > 0)
            to = qMin(to, p.rangeLast);
    }
    if (picked.from > 0) {
        from = qMax(from, picked.from);
        if (picked.to > 0)
            to = qMin(to, picked.to);
    }
    QVector<int> chosen;
    for (int n = from; n <= to; ++n) {
        if ((p.oddEvenPages == 1 && n % 2 == 0) || (p.oddEvenPages == 2 && n % 2 == 1))
            continue;
        chosen.append(n - 1);
    }
    return chosen;
}

// One rectangle to paint: a cell, or the part of a merged area on this page.
struct Piece {
    QRectF rect;
    CellFormat format;
    QString text; // empty when the merged area's own cell is on another page
    int lineFrom = -1, lineTo = -1; // a flowing row's part: these lines only
};

QVector<Piece> pagePieces(const DataSource &source, const Layout &l, const Page &page)
{
    const SheetFormat &f = source.format();
    const QVector<int> &columns = l.bands[page.band];
    QVector<Piece> pieces;
    if (columns.isEmpty())
        return pieces;
    const int bandFirst = columns.first(), bandLast = columns.last();
    QHash<int, qreal> left;
    qreal x = 0;
    for (int c : columns) {
        left.insert(c, x);
        x += qMax(0, f.columnWidth(c)) * l.kx;
    }
    auto right = [&](int c) { return left.value(c) + qMax(0, f.columnWidth(c)) * l.kx; };
    const QVector<Slot> &slots = page.slots;

    for (int si = 0; si < slots.size(); ++si) {
        const Slot &slot = slots[si];
        for (int c : columns) {
            const CellSpan *span = f.spanAt(slot.row, c);
            // A repeated row carries only spans that lie within the row.
            if (span && slot.copy && span->rows > 1)
                span = nullptr;
            if (!span) {
                pieces.append(Piece{QRectF(left.value(c), l.contentTop + slot.y, right(c) - left.value(c), slot.height),
                                    f.cell(slot.row, c), source.cell(slot.row, c), slot.lineFrom, slot.lineTo});
                continue;
            }
            int first = si, last = si;
            if (!slot.copy) {
                const int spanLast = span->row + span->rows - 1;
                while (first > 0 && !slots[first - 1].copy && slots[first - 1].row >= span->row)
                    --first;
                while (last + 1 < slots.size() && !slots[last + 1].copy && slots[last + 1].row <= spanLast)
                    ++last;
            }
            const int c0 = qMax(span->column, bandFirst);
            const int c1 = qMin(span->column + span->columns - 1, bandLast);
            if (first != si || c != c0)
                continue; // painted with the area's first visible cell
            const qreal top = slots[first].y, bottom = slots[last].y + slots[last].height;
            const bool ownCellHere = slots[first].row == span->row && c0 == span->column;
            pieces.append(Piece{QRectF(left.value(c0), l.contentTop + top, right(c1) - left.value(c0), bottom - top),
                                f.cell(span->row, span->column),
                                ownCellHere ? source.cell(span->row, span->column) : QString(), slot.lineFrom,
                                slot.lineTo});
        }
    }
    return pieces;
}

void paintText(QPainter &painter, const Layout &l, const SheetFormat &f, const Piece &piece)
{
    if (piece.text.isEmpty())
        return;
    const int size = piece.format.fontSize > 0 ? piece.format.fontSize : f.defaultFontSize;
    painter.setFont(sheetFont(size, piece.format.bold, l.zoom));
    int align = piece.format.alignment;
    if (!(align & Qt::AlignHorizontal_Mask))
        align |= Qt::AlignLeft;
    if (!(align & Qt::AlignVertical_Mask))
        align |= Qt::AlignVCenter;
    const QPointF pad = cellPadding(l);
    const QRectF inner = piece.rect.adjusted(pad.x(), pad.y(), -pad.x(), -pad.y());
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    if (piece.lineFrom >= 0) {
        // Laid out as the page layout measured it, so the same lines fall here.
        const auto text = flowingLines(piece.text, piece.format, f, l, painter.device(), inner.width());
        const QPointF origin(inner.left(), inner.top() - text->lineAt(piece.lineFrom).y());
        for (int i = piece.lineFrom; i < piece.lineTo && i < text->lineCount(); ++i)
            text->lineAt(i).draw(&painter, origin);
        return;
    }
    QTextOption option{Qt::Alignment(align)};
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Text taller than its cell keeps its first lines, not its middle ones.
    if (painter.boundingRect(inner, piece.text, option).height() > inner.height() + kEpsilon)
        option.setAlignment(Qt::Alignment((align & ~Qt::AlignVertical_Mask) | Qt::AlignTop));
    painter.save();
    painter.setClipRect(piece.rect);
    painter.drawText(inner, piece.text, option);
    painter.restore();
}

void paintPage(QPainter &painter, const DataSource &source, const Layout &l, int index)
{
    const SheetFormat &f = source.format();
    const PrintSettings &p = source.printSettings();
    const QVector<Piece> pieces = pagePieces(source, l, l.pages[index]);

    for (const Piece &piece : pieces) {
        const QColor bg = piece.format.background.isValid() ? piece.format.background : f.defaultBackground;
        if (bg.isValid() && bg != QColor(Qt::white) && bg.alpha() > 0)
            painter.fillRect(piece.rect, bg);
    }
    painter.setPen(Qt::black);
    for (const Piece &piece : pieces)
        paintText(painter, l, f, piece);

    if (p.addGridLines) {
        painter.setPen(QPen(Qt::black, qMax<qreal>(1, 0.1 * l.mmX)));
        painter.setBrush(Qt::NoBrush);
        for (const Piece &piece : pieces)
            painter.drawRect(piece.rect);
    }
    painter.setPen(QPen(Qt::black, qMax<qreal>(1, 0.25 * l.mmX), Qt::SolidLine, Qt::SquareCap));
    for (const Piece &piece : pieces) {
        const int b = piece.format.borders;
        const QRectF &r = piece.rect;
        if (b & BorderLeft)
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (b & BorderTop)
            painter.drawLine(r.topLeft(), r.topRight());
        if (b & BorderRight)
            painter.drawLine(r.topRight(), r.bottomRight());
        if (b & BorderBottom)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }

    if (l.numberHeight > 0) {
        const int align = (p.pageNumberPosition == 2 || p.pageNumberPosition == 4 ? Qt::AlignRight : Qt::AlignHCenter)
            | Qt::AlignVCenter;
        painter.setFont(sheetFont(f.defaultFontSize, false, 1));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, l.numberTop, l.width, l.numberHeight), align,
                         QStringLiteral("第 %1 页").arg(qint64(p.firstPageNumber) + index));
    }
}

int paintPages(const DataSource &source, QPainter &painter, QPagedPaintDevice *device, Picked picked = {})
{
    // Copies are left to the printer (setupDevice sets its copy count): the
    // preview paints through the same printer and must show each page once.
    const Layout l = makeLayout(source, device);
    int painted = 0;
    for (int index : selectPages(l, source.printSettings(), picked)) {
        if (painted > 0 && !device->newPage())
            return painted;
        paintPage(painter, source, l, index);
        ++painted;
    }
    return painted;
}

} // namespace

const QVector<QPageSize::PageSizeId> &paperSizes()
{
    static const QVector<QPageSize::PageSizeId> sizes{
        QPageSize::A4,     QPageSize::A3,      QPageSize::A5,       QPageSize::JisB5,   QPageSize::JisB4,
        QPageSize::Letter, QPageSize::Legal,   QPageSize::Executive, QPageSize::Tabloid, QPageSize::Prc16K,
        QPageSize::Prc32K, QPageSize::EnvelopeDL, QPageSize::EnvelopeC5, QPageSize::Envelope10,
    };
    return sizes;
}

QString sheetFontFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei",
                                 "SimSun", "Droid Sans Fallback"}) {
            if (installed.contains(QLatin1String(name)))
                return QString::fromLatin1(name);
        }
        return QFont().family();
    }();
    return family;
}

SheetPainter::SheetPainter(const DataSource &source) : m_source(source) {}

void SheetPainter::setupDevice(QPagedPaintDevice *device) const
{
    const PrintSettings &p = m_source.printSettings();
    const bool printer = device->devType() == QInternal::Printer;
    const auto &papers = paperSizes();
    if (p.paper >= 1 && p.paper <= papers.size())
        device->setPageSize(QPageSize(papers[p.paper - 1]));
    else if (!printer)
        device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageOrientation(p.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QMarginsF margins(qMax(0, p.leftMargin), qMax(0, p.topMargin), qMax(0, p.rightMargin),
                            qMax(0, p.bottomMargin));
    device->setPageMargins(margins / 10.0, QPageLayout::Millimeter);
}

void SheetPainter::setPickedPages(int from, int to)
{
    m_pickedFrom = from;
    m_pickedTo = to;
}

int SheetPainter::pageCount(QPagedPaintDevice *device) const
{
    const Layout l = makeLayout(m_source, device);
    return int(selectPages(l, m_source.printSettings(), Picked{m_pickedFrom, m_pickedTo}).size());
}

void SheetPainter::paint(QPagedPaintDevice *device) const
{
    QPainter painter;
    if (!painter.begin(device))
        return;
    paintPages(m_source, painter, device, Picked{m_pickedFrom, m_pickedTo});
    painter.end();
}

int printToPdf(const DataSource &source, const QString &pdfPath)
{
    QPdfWriter writer(pdfPath);
    writer.setCreator(QStringLiteral("Korvanel"));
    writer.setTitle(source.printSettings().jobName);
    const SheetPainter sheet(source);
    sheet.setupDevice(&writer);
    QPainter painter;
    if (!painter.begin(&writer))
        return 0;
    // A PDF file holds at least one page, even when nothing was chosen.
    const int pages = qMax(1, paintPages(source, painter, &writer));
    return painter.end() ? pages : 0;
}

} // namespace kv
