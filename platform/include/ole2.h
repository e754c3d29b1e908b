// COM and OLE Automation services.
#pragma once

#include "objbase.h"
#include "oleauto.h"
