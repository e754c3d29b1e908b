// Interface parts several control helpers share: the click rectangle of a
// check indicator and a spin box's steps.
#pragma once

#include <windows.h>

#include <QStyle>

#include "kvQtControlHelpers.h"

template <QStyle::SubElement Element>
class RectProviderImpl : public IkvQtRectProviderHelper
{
public:
    STDMETHOD(GetIndicatorRect)(QWidget* button, int unused, int* window, int* x, int* y, int* width,
                                int* height) override;
};

class BaseSpinBoxImpl : public IkvQtBaseSpinBoxHelper
{
public:
    STDMETHOD(StepBy)(QWidget* spinBox, int steps) override;
};
