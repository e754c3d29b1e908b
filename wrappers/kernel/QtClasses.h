// Every Qt class that a wrapper class wraps or a member passes.
#pragma once

#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
// Qt 5 keeps the settings key private; the maps keyed by it are wrapped all the same.
#include <QtCore/private/qsettings_p.h>
