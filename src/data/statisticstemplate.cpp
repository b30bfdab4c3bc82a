#include "data/templateform.h"
#include "data/statisticscells.h"

namespace kv::templates {

GridTemplate statisticsTemplate()
{
    Form f(8, 5);
    // Rows 3 to 8 pair a label with a value twice, the first value merged
    // over columns 2 and 3; row 2 has its kind label in column 3.
    f.widths({400, 450, 220, 450, 450});
    f.title(1, 1, 5, "生 产 统 计 表", 140);
    f.box(2, 1, 8, 5);
    f.label(2, 1, "制表日期");
    f.label(2, 3, "统计类型");
    f.merge(2, 4, 1, 2);
    f.label(3, 1, "起始日期");
    f.merge(3, 2, 1, 2);
    f.label(3, 4, "终止日期");
    f.merge(4, 1, 1, 5);
    f.heading(4, 1, "统计结果");
    const char *const names[][2] = {{"生产总次数", "生产总重量"}, {"生产总工序数", "生产总原料重量"}, {"", ""}};
    for (int i = 0; i < 3; ++i) {
        const int r = 5 + i;
        f.label(r, 1, names[i][0]);
        f.merge(r, 2, 1, 2);
        f.cell(r, 2).alignment = kRight;
        f.label(r, 4, names[i][1]);
        f.cell(r, 5).alignment = kRight;
    }
    f.label(8, 1, "制表人");
    f.merge(8, 2, 1, 2);
    f.label(8, 4, "审核");
    f.t.format.rowHeights.insert(1, 140);
    f.heights(2, 8, 80);
    f.t.print = onePage(1, 80, 8);
    return f.t;
}

} // namespace kv::templates
