// Umbrella header, as on Windows: kernel, user and OLE services.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winnt.h"
#include "winbase.h"
#include "winuser.h"
#include "ole2.h"
