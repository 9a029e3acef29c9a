// How the stand-in Orbiter.exe calls the module's callbacks: as the host does, and on 32-bit
// x86 with the stack aligned as a program built with Microsoft's compiler may leave it.
#include "callbacks.h"

namespace {

// The host deletes the session's annotations before it tells its plug-ins of the close, so a
// handle kept past it names freed memory.
void DeleteAnnotations() { StandInEndAnnotationSession(); }

#if defined(_M_IX86)

// Microsoft's 32-bit x86 code keeps the stack aligned to 4 bytes only, so the host may call a
// callback with the stack pointer 4, 8 or 12 bytes off a 16-byte boundary. A module that
// assumes 16 bytes there faults on its first aligned SSE access to the stack; the stand-in
// calls with each of the three offsets in turn, from one call to the next.
constexpr unsigned kStackOffsets[] = {4, 8, 12};
unsigned calls = 0;

unsigned NextStackOffset() {
  return kStackOffsets[calls++ % (sizeof kStackOffsets / sizeof kStackOffsets[0])];
}

// Calls the cdecl function with the bytes of its arguments copied onto a stack whose pointer
// is, at the call, the offset above a 16-byte boundary; then puts the stack back as it was,
// whatever the function left.
extern "C" __declspec(naked) void CallOffBoundary(void (*)(), const void* /*arguments*/,
                                                  unsigned /*bytes*/, unsigned /*offset*/) {
  __asm__(
      "pushl %ebp\n\t"
      "movl %esp, %ebp\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      // Below the saved registers, room for the arguments and a boundary below them...
      "movl %esp, %eax\n\t"
      "subl 16(%ebp), %eax\n\t"
      "subl $16, %eax\n\t"
      "andl $-16, %eax\n\t"
      // ...and the stack pointer the offset above it.
      "addl 20(%ebp), %eax\n\t"
      "movl %eax, %esp\n\t"
      "movl 12(%ebp), %esi\n\t"
      "movl %esp, %edi\n\t"
      "movl 16(%ebp), %ecx\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "calll *8(%ebp)\n\t"
      "leal -8(%ebp), %esp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "popl %ebp\n\t"
      "retl");
}

template <typename Function>
void CallWithArguments(Function callback, const void* arguments, unsigned bytes) {
  CallOffBoundary(reinterpret_cast<void (*)()>(callback), arguments, bytes, NextStackOffset());
}

// The callbacks' arguments as the cdecl convention lays them out on the stack.
void CallInitModule(StandInInitModule callback, void* instance) {
  void* const arguments[] = {instance};
  CallWithArguments(callback, arguments, sizeof arguments);
}

void CallPreStep(StandInPreStep callback, double simt, double simdt, double mjd) {
  const double arguments[] = {simt, simdt, mjd};
  CallWithArguments(callback, arguments, sizeof arguments);
}

void CallCloseRenderViewport(StandInCloseRenderViewport callback) {
  DeleteAnnotations();
  CallWithArguments(callback, nullptr, 0);
}

void CallFocusChanged(StandInFocusChanged callback, void* newFocus, void* oldFocus) {
  void* const arguments[] = {newFocus, oldFocus};
  CallWithArguments(callback, arguments, sizeof arguments);
}

#else

// Elsewhere the calling convention itself keeps the stack aligned, and the host calls plainly.
void CallInitModule(StandInInitModule callback, void* instance) { callback(instance); }

void CallPreStep(StandInPreStep callback, double simt, double simdt, double mjd) {
  callback(simt, simdt, mjd);
}

void CallCloseRenderViewport(StandInCloseRenderViewport callback) {
  DeleteAnnotations();
  callback();
}

void CallFocusChanged(StandInFocusChanged callback, void* newFocus, void* oldFocus) {
  callback(newFocus, oldFocus);
}

#endif

}  // namespace

extern const StandInHost kHostCalls = {CallInitModule, CallPreStep, CallCloseRenderViewport,
                                       CallFocusChanged};
