#pragma once

#include <QStringList>

class QWidget;

namespace filora::test {

// What a person would see wrong in a shown window: a control outside its parent or the window,
// two controls on top of each other, a control smaller than its text needs (a cut caption, a
// date missing its last digit), a toolbar that hides commands behind its extension button.
// Controls inside item views, spin boxes and combo boxes belong to them and are not looked at.
QStringList layoutProblems(const QWidget *window);

} // namespace filora::test
