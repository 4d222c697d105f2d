#pragma once

// Qt's own Chinese texts for its standard dialogs (message box buttons 确定,
// 是, 否, 取消; file dialogs; the print preview): qtbase_zh_CN from Qt's
// translations folder. Installed once on the running application; true when
// the translations are in place, false when the file could not be loaded.
namespace QtTranslations {
bool install();
}
