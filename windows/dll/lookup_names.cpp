// Every host function that the module looks up by name, its address taken once, so that an
// object compiled from this file by clang for Microsoft's target, with the seam's labels
// switched off, refers to each under the name that compiler derives from the declaration. The
// name check compares those names with the ones the module hands GetProcAddress. A host
// function that the module looks up belongs here; one that it imports, in name_check.cpp.
#include "plugin/seam.h"

extern void* const everyLookedUpFunction[];
void* const everyLookedUpFunction[] = {
    reinterpret_cast<void*>(&oapiCreateAnnotation),
    reinterpret_cast<void*>(&oapiAnnotationSetText),
    reinterpret_cast<void*>(&oapiAnnotationSetPos),
    reinterpret_cast<void*>(&oapiAnnotationSetSize),
    reinterpret_cast<void*>(&oapiAnnotationSetColour),
    reinterpret_cast<void*>(&oapiDelAnnotation),
};
