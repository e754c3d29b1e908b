// Told of each exposer the factory makes: the wrapper index of its class and
// the instance it names. The members' kernel, above the frame, sets it: its
// records kept by address learn there that an address names an object anew.
#pragma once

using ExposerMadeHook = void (*)(unsigned cls, void* instance) noexcept;

// Set once, when the plug-in loads; null: nothing is told.
void SetExposerMadeHook(ExposerMadeHook hook) noexcept;
