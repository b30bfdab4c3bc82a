#pragma once
// Qt's own words (the buttons of message boxes, the calendar of date boxes,
// the print dialog, the print preview's tool tips) in Chinese, from the Qt
// translations the distribution installs.
#include <QString>

namespace kv::translations {

// Where Qt's Chinese translation of its base words is looked for: the
// program folder's "translations", then Qt's own translations folder.
// Empty when it is in neither.
QString qtChineseFile();

// Installs that translation into the running application and makes Chinese
// (China) the default locale. False when the file is absent or unreadable;
// Qt's dialogs then keep their English words.
bool installQtChinese();

} // namespace kv::translations
