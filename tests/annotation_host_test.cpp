// The stand-in host's annotations: what no host allows is a fault of the module's, whatever the
// trace shows, and a host that cannot give a line says so as the real ones do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostsim/annotations.h"
#include "hostsim/world.h"

namespace {

// Calls the simulated host's annotation functions directly and judges them by what they leave
// behind: the fault list, the count of live annotations and the shown text. That state is shared,
// so a test that creates annotations resets the world first and only then picks the kind of host
// it needs. One table covers single misuses and the uses that must stay faultless, and the later
// tests cover hosts that differ in what they export, create or delete.
constexpr double kGreen[] = {0.2, 0.9, 0.3};

struct Misuse {
  const char* what;
  std::function<void()> calls;
  const char* fault;  // the end of the one fault it must leave; empty for none
};

// Each call asks for another annotation, so two calls in one case are themselves the misuse. The
// result is null on a console host.
void* NewNote() { return hostsim::CreateAnnotation(false, 1.0, kGreen); }

TEST(AnnotationHostTest, EachMisuseIsAFault) {
  const Misuse cases[] = {
      {"a text on a live annotation", [] { hostsim::AnnotationSetText(NewNote(), "on"); }, ""},
      {"a text on a handle never given",
       [] {
         NewNote();
         hostsim::AnnotationSetText(reinterpret_cast<void*>(0x1234), "on");
       },
       "on a handle the host never gave"},
      {"a text after the session's close deleted it",
       [] {
         void* note = NewNote();
         hostsim::EndAnnotationSession();
         hostsim::AnnotationSetText(note, "on");
       },
       "on an annotation that a session's close deleted"},
      {"a position after the module deleted it",
       [] {
         void* note = NewNote();
         // A deletion by the module leads to the same fault text as one by the session's close.
         hostsim::DelAnnotation(note);
         hostsim::AnnotationSetPos(note, 0.1, 0.1, 0.2, 0.2);
       },
       "on an annotation that a session's close deleted"},
      {"a second live annotation",
       [] {
         NewNote();
         NewNote();
       },
       "a second live annotation, beside note1"},
      {"a null text", [] { hostsim::AnnotationSetText(NewNote(), nullptr); },
       "a null text, which older hosts do not test for"},
      {"a box with x1 > x2", [] { hostsim::AnnotationSetPos(NewNote(), 0.6, 0.1, 0.4, 0.2); },
       "or not x1 < x2 and y1 < y2"},
      {"a box beyond the window", [] { hostsim::AnnotationSetPos(NewNote(), 0.1, 0.9, 0.2, 1.1); },
       "or not x1 < x2 and y1 < y2"},
      {"a colour above 1",
       [] {
         const double red[] = {1.5, 0.0, 0.0};
         hostsim::CreateAnnotation(false, 1.0, red);
       },
       "a colour outside 0 to 1"},
      {"a delete of a deleted annotation, which the host allows",
       [] {
         void* note = NewNote();
         // The close has already deleted the note, so the delete below reports false, yet leaves
         // no fault.
         hostsim::EndAnnotationSession();
         EXPECT_FALSE(hostsim::DelAnnotation(note));
       },
       ""},
  };
  for (const Misuse& misuse : cases) {
    SCOPED_TRACE(misuse.what);
    // Without a fresh world, the note left alive by one case would make the next case's note a
    // second live one.
    hostsim::ResetWorld();
    misuse.calls();
    const std::vector<std::string>& faults = hostsim::Faults();
    if (std::string(misuse.fault).empty()) {
      EXPECT_EQ(faults, std::vector<std::string>{});
      continue;
    }
    // Stops here on an empty list, before front() would read from it.
    ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
    const std::string& fault = faults.front();
    const std::string end = misuse.fault;
    // The length is tested first because the unsigned subtraction would wrap for a fault shorter
    // than the ending. With 50 and 40 characters, the comparison starts at 10.
    EXPECT_TRUE(fault.size() >= end.size() &&
                fault.compare(fault.size() - end.size(), end.size(), end) == 0)
        << fault;
  }
}

TEST(AnnotationHostTest, HostsThatCannotShowALine) {
  hostsim::ResetWorld();
  // Only its address matters, as the mark of an export that is passed through.
  int function = 0;
  hostsim::SetAnnotationHost(hostsim::AnnotationHost::Without);
  EXPECT_EQ(hostsim::HostExport("?oapiCreateAnnotation@@YAPAX_NNABTVECTOR3@@@Z", &function),
            nullptr);
  // A console host does export the function, but creating an annotation yields null without a
  // fault.
  hostsim::SetAnnotationHost(hostsim::AnnotationHost::Console);
  EXPECT_EQ(hostsim::HostExport("?oapiCreateAnnotation@@YAPAX_NNABTVECTOR3@@@Z", &function),
            &function);
  EXPECT_EQ(NewNote(), nullptr);
  EXPECT_EQ(hostsim::LiveAnnotations(), 0);
  EXPECT_EQ(hostsim::Faults(), std::vector<std::string>{});
}

TEST(AnnotationHostTest, AKeepingHostLeavesTheLineAliveAcrossTheClose) {
  hostsim::ResetWorld();
  hostsim::SetAnnotationHost(hostsim::AnnotationHost::Keeping);
  void* note = NewNote();
  hostsim::AnnotationSetText(note, "Yawkeep: RCS");
  hostsim::EndAnnotationSession();
  EXPECT_EQ(hostsim::ShownText(), "Yawkeep: RCS");
  // True here, since the close left the note alive for the module to delete.
  EXPECT_TRUE(hostsim::DelAnnotation(note));
  EXPECT_EQ(hostsim::ShownText(), "");
  EXPECT_EQ(hostsim::Faults(), std::vector<std::string>{});
}

TEST(AnnotationHostTest, TracesFunctionsByTheirPlainName) {
  // The decorated names differ in their pointer code, PEAX for x64 and PAX for x86.
  EXPECT_EQ(hostsim::PlainName("?oapiDelAnnotation@@YA_NPEAX@Z"), "oapiDelAnnotation");
  EXPECT_EQ(hostsim::PlainName("?oapiDelAnnotation@@YA_NPAX@Z"), "oapiDelAnnotation");
  EXPECT_EQ(hostsim::PlainName("GetMFDId"), "GetMFDId");
}

}  // namespace
