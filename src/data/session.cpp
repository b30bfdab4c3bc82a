#include "data/session.h"

namespace kv {

Session &session()
{
    static Session s;
    return s;
}

void resetSession()
{
    session() = Session{};
}

void resetCalculation()
{
    Session &s = session();
    s.calculation = CalculationResult{};
    CalculationHandoff &handoff = s.handoff;
    handoff.calculationNumber = 0;
    handoff.rows.clear();
    handoff.formulaCode.clear();
    handoff.specificationText.clear();
    handoff.formulaName.clear();
    handoff.processText.clear();
    handoff.customerName.clear();
    handoff.productionQuantity = 0;
    handoff.supplyDate = QDateTime(QDate::currentDate(), QTime(0, 0));
}

int nextCalculationNumber()
{
    // Outlives resetSession(): a window built before a reset must still see
    // the next calculation as a new one.
    static int last = 0;
    return ++last;
}

} // namespace kv
