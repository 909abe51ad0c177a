#pragma once
// For a test program whose handlers throw on purpose. An exception that
// unwinds from a handler to the application's catch passes through Qt's own
// frames, which were built without clean-up code: the events Qt copied on
// the way are never freed. Those few bytes per escaped exception are the
// price of going on, so the leak check lets exactly these pass; the stacks
// are taken in full to tell them apart.

extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:QSinglePointEvent::QSinglePointEvent\n"
         "leak:QMutableEventPoint::detach\n"
         "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}
