// The words of the exception tables (wrappers/classes/<family>/*.exceptions)
// and the hand bodies: each checks one argument, refuses the call before Qt
// runs when Qt would assert, crash, loop or read outside its data with it,
// and else gives the argument back for the Qt call.
//
// Each word's contract is one line (the index: `//:`, then the word's call and
// what it checks) in the header of its section, right above its declaration;
// the tools read the index from there (the member reference, the rules) and
// tools/wrappers/check_guard_index.py checks that every indexed word is declared
// there and every declared one indexed. A new guard word goes into its section,
// with its line above it.
//
// Words of the kernel's headers a table may use as well:
//   Require(ok[, hr][, what])  Refusal.h: refuses the call (hr, E_INVALIDARG) unless ok, saying what is wrong
//   AtMost(x, limit, what)     Refusal.h: refuses (E_INVALIDARG) where figure x passes limit, naming both (Below: reaches it)
//   AtLeast(x, limit, what)    Refusal.h: refuses (E_INVALIDARG) where figure x falls below limit, naming both
//                              A rule's Require(x <= limit) (or <, >=; each of a && chain) is made one of these.
//   TakeCopy(p, typeid(T))     HeapCopies.h: a copy of ours handed to an owner
//   IsOwnCopy(p, typeid(T), d) HeapCopies.h: a copy of ours not destroyed
//   ObjectLivesHere(o)         ObjectThreads.h: o alive, and this is its thread
//   ObjectAliveHere(o)         ObjectThreads.h: o alive (on its own thread)
//   MeetStackCommands(s)       Items.h: an undo stack's commands, met before it may delete them
//   EndTreeIterators(s)        Items.h: a tree widget's iterators, ended before it deletes its items
//   HeldByAStack(c)            Items.h: an undo command a live stack holds
//   MeetLayouts(d)             Items.h: a document's block layouts, met before it may free them
//   MeetTrimmedLayouts(d)      Items.h: the block layouts d drops to keep its most block count, met before an append
//   BlockLayout(b)             Items.h: a block's layout, met with its block
//   LiveHandle(handle)         TextDocuments.h: a text block or fragment of a document alive here
#pragma once

#include "NumberGuards.h"
#include "GeometryGuards.h"
#include "BudgetGuards.h"
#include "StateGuards.h"
#include "TextGuards.h"
#include "PointerGuards.h"
#include "ObjectGuards.h"
#include "ItemGuards.h"
#include "ModelGuards.h"
#include "RichTextGuards.h"
