#include "data/templateform.h"
#include "data/tables.h"

namespace kv::templates {

GridTemplate stockListTemplate()
{
    const QVector<FieldDef> fields = tables::stockFields();
    Form f(1, int(fields.size()));
    f.widths({300, 220, 180, 200, 140, 180, 180, 240, 240, 160});
    for (int c = 1; c <= fields.size(); ++c) {
        f.t.setCell(1, c, fields[c - 1].name);
        f.t.columnNames.append(fields[c - 1].name);
        CellFormat &h = f.cell(1, c);
        h.bold = true;
        h.alignment = kCenter;
        h.background = kLabelGrey;
        h.borders = BorderAll;
    }
    f.t.format.rowHeights.insert(1, 70);
    // As the stock-list print sets them; the template's own are replaced there.
    f.t.print.leftMargin = f.t.print.topMargin = f.t.print.rightMargin = 15;
    f.t.print.zoom = -2;
    return f.t;
}

} // namespace kv::templates
