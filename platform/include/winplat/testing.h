// Seams for the stand-in's own tests: hooks that observe or steer services
// which have no observable effect otherwise. Not for plug-in code.
#pragma once

#include "../windef.h"

// Adds `offsetMs` to what GetTickCount/GetTickCount64 report (0 restores the
// real clock), e.g. to bring the 32-bit tick count near its wrap.
WINPLAT_API void winplat_SetTickCountOffset(LONGLONG offsetMs);

// OutputDebugStringA/W write nothing; with a hook set each call passes its
// text to it as UTF-8 (the W form converted from UTF-16). NULL removes it.
typedef void (*WINPLAT_DEBUG_OUTPUT_HOOK)(const char* utf8Text, void* context);
WINPLAT_API void winplat_SetDebugOutputHook(WINPLAT_DEBUG_OUTPUT_HOOK hook, void* context);

// ReportEventW writes to syslog; with a hook set each event goes to the hook
// instead: source and message text as UTF-8 (the strings joined with "\n").
// NULL removes it.
typedef void (*WINPLAT_EVENTLOG_HOOK)(const char* utf8Source, WORD type, WORD category, DWORD eventId,
                                      const char* utf8Text, void* context);
WINPLAT_API void winplat_SetEventLogHook(WINPLAT_EVENTLOG_HOOK hook, void* context);
