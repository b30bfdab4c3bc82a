#pragma once
// The formula workbench of the main window: the catalogue, the lock and the
// masked copy (cataloguehandlers.cpp), grid editing and stock materials
// (grideditinghandlers.cpp), and the three calculations (calculationhandlers.cpp).
// One FormulaWorkbench lives as a child of the main window (objectName
// "formulaWorkbench"); its handlers are wired to the window's units and
// each runs to its end on the user-interface thread.
#include "ui/mainunits.h"
#include <QObject>
#include <QString>

namespace kv {

class Window;

// Wires the formula workbench handlers (catalogue, lock, grid editing,
// calculations) to the main window's units.
void attachFormulaWorkbench(Window *window, MainUnits &units);

class FormulaWorkbench : public QObject {
    Q_OBJECT
public:
    FormulaWorkbench(Window *window, MainUnits &units);

    // The formula-library lock: the lock check box, read at every action.
    bool formulaLocked() const;
    // The code and the category as the two combo boxes show them now.
    QString code() const;
    QString category() const;

    // Catalogue, selection, masked copy and lock.
    enum class ResetForm { Selection, List };
    void setDefaultCategory();
    void ensureCategory();
    void chooseCategory();
    void fillFormulaList();
    void selectFormula();
    void openFormulaFile();
    void showFormulaInfo();
    void deleteFormula();
    void openSaveFormulaAs();
    void openAddFormula();
    void toggleFormulaLock();
    void resetFormulaView(ResetForm form);

    // Grid editing and stock materials.
    void onFormulaCellEdited(int row, int column);
    void onFormulaGridFocus();
    void addMaterialRow();
    void deleteMaterialRow();
    void insertMaterialRow();
    void moveMaterialUp();
    void moveMaterialDown();
    void takeStockMaterial(int index, const QString &lockedMessage);
    void showStockLevel();
    void refreshStockChoices();
    void showStockPanel();
    void hideStockPanel();

    // Calculations.
    void convertPartsToShares();
    void balanceShares();
    void calculateProduction();
    // The result labels display the session's calculation (or none).
    void showCalculation();

    int lastEditRow() const { return m_lastEditRow; }
    int lastEditColumn() const { return m_lastEditColumn; }

private:
    void wireCatalogue();
    void wireGridEditing();
    void wireCalculations();
    // Shows the lock message and returns true while the library is locked.
    bool refusedByLock(const QString &message) const;
    // Gives the material grid the focus so that its got-focus handler has run
    // (nested) by the time this returns, when the grid did not have it.
    void focusGrid();
    void setGridFile(const QString &name);
    // Points the grid at a formula's own file; false, having said why, when
    // the file is there but cannot be opened.
    bool showFormulaFile(const QString &name);
    // Says why the grid's formula file cannot be read (kept for the
    // calculations to say again); false while it reads.
    bool formulaFileFault();
    // Says why the masked copy could not be written and leaves the grid
    // without rows rather than showing what the copy held before.
    void maskedCopyFailed();
    // Says why a formula is not shown, instead of judging an empty grid.
    bool refusedByFault() const;
    void moveCursorPastLastEdit();
    // Swaps the material under the cursor with the one `by` rows away and
    // follows it with the cursor.
    void moveMaterial(int by, const QString &lockedText);

    Window *m_window;
    MainUnits &u;   // the layout, for wiring the buttons
    const MainRoles role; // the units the handlers use
    int m_lastEditRow = 0;
    int m_lastEditColumn = 0;
    int m_gridFocusRuns = 0;
    QString m_formulaFault; // why the chosen formula is not shown; empty when it is
    bool m_stockUnread = false; // the stock panel last found its table unreadable
};

} // namespace kv
