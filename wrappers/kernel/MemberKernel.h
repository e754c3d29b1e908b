// What every wrapper member shares: unwrapping exposer arguments, refusing
// calls that Qt cannot take, and handing results back (scalars, raw
// pointers, objects and heap copies through the manager's CreateWrapper).
// The generated units and the families' sources include it whole.
//
// A member is one call:
//   Call(this, Copy(r, u"QString"), [](QString& s, QByteArray& b) { return s.append(b); }, Ref<QByteArray>(p))
// The body receives the instance (Static: none) and then each argument, object
// arguments unwrapped (Ref<T>: T&, Ptr<T>: T*, In<T>/Out<T>: scalar references), plain
// values as they came. Require() inside a body refuses the call before Qt runs.
//
//   Refusal.h         a call refused before Qt runs: Refusal, Require
//   MemberCall.h      the call: Call, Static, GuiStatic, Destroy, KV_MEMBER
//   Arguments.h       argument forms: Ref, Ptr, OwnCopy, In, Out, OkFlag, As
//   Results.h         result forms: None, Value, Widened, Raw, Object, Copy
//   ClassIdentity.h   which wrapper class a type is; an exposer's instance as a T*
//   ObjectThreads.h   where a member runs, and whether an object is alive there
//   Items.h           items of item widgets and models, and orphaned items
//   HeapCopies.h      the record of the heap copies made for value results
//   ReadableMemory.h  how far memory behind a pointer argument is readable
//   SearchAnswers.h   a search's answer a guard found, handed back by the body: Answered
//   StandardDialogs.h the standard dialogs' modal statics, their dialog on the heap
//   TextDocuments.h   the documents a script reaches, and whether a text handle is alive
// The words of the exception tables (checked arguments) are the guards'
// (../guards/Guards.h), which the generated units and the families include too.
#pragma once

#include "Arguments.h"
#include "ClassIdentity.h"
#include "HeapCopies.h"
#include "Items.h"
#include "MemberCall.h"
#include "ObjectThreads.h"
#include "ReadableMemory.h"
#include "Refusal.h"
#include "SearchAnswers.h"
#include "StandardDialogs.h"
#include "Results.h"
#include "TextDocuments.h"
