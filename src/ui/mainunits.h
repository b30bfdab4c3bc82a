#pragma once
// The main window's units, published for the areas that attach their
// handlers to them (formulas, production, upkeep). The window builds them;
// an area reads or changes them only through the handlers it attaches.
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kv {

class Canvas;
class ComboBox;
class DataSource;
class DateBox;
class EditBox;
class Grid;
class ListBox;
class PictureButton;
class TextBox;

struct MainUnits {
    PictureButton *图形按钮1, *图形按钮2;
    Canvas *画板1, *画板2, *画板3, *画板4, *画板5, *画板6;
    ListBox *列表框1;
    PictureButton *图形按钮9;
    QLabel *标签23;
    QLabel *标签1, *标签2;
    ComboBox *类别组合框, *配方组合框;
    QPushButton *按钮4, *按钮15, *按钮19, *按钮13, *按钮7;
    Grid *表格1;
    QLabel *标签31, *标签16, *标签17, *标签30;
    EditBox *编辑框8, *编辑框2;
    TextBox *编辑框4, *编辑框3;
    PictureButton *图形按钮3, *图形按钮4, *图形按钮5, *图形按钮6, *图形按钮7;
    // 配方设计
    QGroupBox *分组框1;
    QCheckBox *选择框1;
    QLabel *标签32;
    QPushButton *按钮16, *按钮17, *按钮3, *按钮18, *按钮5, *按钮8;
    QLabel *标签22, *标签27;
    EditBox *编辑框6;
    ComboBox *组合框1;
    // 配方计算
    QGroupBox *分组框2;
    QLabel *标签12, *标签9;
    EditBox *编辑框10, *编辑框7;
    QPushButton *按钮10, *按钮6, *按钮2;
    Grid *表格2;
    // 生产处理
    QGroupBox *分组框3;
    QLabel *标签11, *标签13, *标签10, *标签18, *标签15, *标签21, *标签14, *标签19, *标签8, *标签20;
    QLabel *标签28, *标签29;
    ComboBox *组合框2;
    DateBox *日期框1;
    QPushButton *按钮14, *按钮12, *按钮9, *按钮11;
    // 配方打印、成本核算
    QGroupBox *分组框4;
    QCheckBox *选择框4, *选择框6, *选择框5, *选择框7;
    QLabel *标签3, *标签4, *标签5, *标签6, *标签7, *标签26;
    EditBox *编辑框1, *编辑框5;
    QPushButton *按钮1;
    // data sources
    DataSource *数据源1, *数据源2, *数据源3, *数据源4, *数据源5, *数据源6, *数据源7, *数据源8;
};

} // namespace kv
