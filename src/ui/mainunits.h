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

// The units the areas' handlers work with, named by what they are for, so a
// handler reads without the layout open. Bound once here to the layout units
// above, whose layout names stay their objectNames.
struct MainRoles {
    explicit MainRoles(const MainUnits &u)
        : categories(*u.数据源1), catalogue(*u.数据源2), formulaRows(*u.数据源3), reportSheet(*u.数据源4),
          stock(*u.数据源6), maskedCopy(*u.数据源8), materialGrid(*u.表格1), reportGrid(*u.表格2),
          categoryBox(*u.类别组合框), codeBox(*u.配方组合框), lockBox(*u.选择框1), showMaterialsButton(*u.按钮13),
          stockLevel(*u.编辑框6), stockPanel(*u.画板6), quantityBox(*u.编辑框10), lossBox(*u.编辑框7),
          resultCode(*u.标签13), resultQuantity(*u.标签18), resultCount(*u.标签19), resultCost(*u.标签20),
          resultWeight(*u.标签21), customerBox(*u.组合框2), supplyDateBox(*u.日期框1), reportNameBox(*u.编辑框1),
          materialOption(*u.选择框4), processOption(*u.选择框6), specificationOption(*u.选择框5),
          priceOption(*u.选择框7)
    {
    }

    DataSource &categories;  // the category table
    DataSource &catalogue;   // the formula catalogue; the information panel shows its current record
    DataSource &formulaRows; // the formula file the material grid shows (or the masked copy)
    DataSource &reportSheet; // the sheet a formula report is filled into
    DataSource &stock;       // the stock table
    DataSource &maskedCopy;  // the copy shown with prices masked
    Grid &materialGrid;
    Grid &reportGrid;
    ComboBox &categoryBox, &codeBox;
    QCheckBox &lockBox; // 锁定配方库
    QPushButton &showMaterialsButton; // 原料: brings the grid back over the panel
    EditBox &stockLevel;              // the stock of the material under the cursor
    Canvas &stockPanel;
    EditBox &quantityBox, &lossBox; // 生产量, 经验损耗
    QLabel &resultCode, &resultQuantity, &resultCount, &resultCost, &resultWeight;
    ComboBox &customerBox;
    DateBox &supplyDateBox;
    EditBox &reportNameBox;
    QCheckBox &materialOption, &processOption, &specificationOption, &priceOption;
};

} // namespace kv
