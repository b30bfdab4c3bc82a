#include "data/templateform.h"
#include "data/reportcells.h"

namespace kv::templates {

// The two text reports differ only in their file names: the code that fills
// them writes the title and the text.
GridTemplate textReportTemplate()
{
    Form f(5, 5);
    f.widths({200, 400, 1610, 400, 200}); // 281 mm: A4 landscape within 8 mm margins
    f.title(1, 3, 1, "配方报表", 150);
    f.merge(2, 1, 1, 5);
    f.cell(2, 1).borders = BorderBottom;
    f.t.format.rowHeights.insert(2, 40);
    f.t.format.rowHeights.insert(3, 40);
    f.merge(4, 1, 1, 5);
    CellFormat &body = f.cell(4, 1);
    body.borders = BorderAll;
    body.alignment = kTopLeft;
    body.fontSize = 40;
    f.t.format.rowHeights.insert(4, 1500);
    f.t.print = onePage(1, 80, 5);
    return f.t;
}

} // namespace kv::templates
