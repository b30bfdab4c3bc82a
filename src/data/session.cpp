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
    handoff.formulaCode.clear();
    handoff.specificationText.clear();
    handoff.formulaName.clear();
    handoff.processText.clear();
    handoff.customerName.clear();
    handoff.productionQuantity = 0;
    handoff.supplyDate = QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace kv
