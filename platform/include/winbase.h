// Kernel services.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "synchapi.h"
#include "processthreadsapi.h"
#include "errhandlingapi.h"
#include "processenv.h"
#include "debugapi.h"
#include "stringapiset.h"
#include "crtwide.h"
#include "libloaderapi.h"
#include "sysinfoapi.h"
#include "winver.h"
#include "memoryapi.h"
#include "eventlogapi.h"
#include "crtfloat.h"
