#pragma once

// What the Qt backend of the window toolkit offers beyond platform/Ui.h: the native widgets
// behind the portable controls, for tests that drive and inspect them.

#include "platform/Ui.h"

class QWidget;

// The widget that realizes Control (for a form: its top-level window); nullptr while the form
// that holds Control has not been shown.
QWidget* QtWidget(const TControl& Control);

// The factor by which the form's layout was scaled for the screen's density (1 at 96 dpi).
double QtScale(const TForm& Form);
