// Scenarios: a few lines that script the host (vessels, focus, slip readings, keys), call the
// module's callbacks, and state the calls each callback must make, in order.
//
//   # A step in Rcs with a command of -0.4.
//   vessel A slip 0.05          a vessel and its slip readings (the last one repeats)
//   show levels                 the kinds of call the expectations list
//   keys RCONTROL F11           keys held down from here on ("keys" alone: all up)
//   keys F11 toggled RCONTROL F11
//                               the keys after "toggled" have their toggle state on: here Right
//                               Ctrl up and toggled, F11 down and toggled
//   step 0.5                    opcPreStep at simulation time 0.5
//     A.SetThrusterGroupLevel(5, 0)
//     ...                       the calls this step must make, exactly and in order
//   step 0.6
//     -                         this step must make no call of the shown kinds
//   close                       opcCloseRenderViewport
//   sound complete id 3         the sound library in the process, handing out client id 3
//   xrsound engine              the XRSound add-on in the process, handing out an engine
//   log                         the log file's lines, each in quotes, each ending in CR LF
//     "Orbiter Sound Log Started"
//
// Before a step whose focus object differs from that of the session's last step (none at the
// start of a session), the host calls opcFocusChanged(new, old), as Orbiter does between steps
// when the focus moves; the calls it makes are listed at the front of that step's calls.
//   switch B                    the focus moves to B, and the host calls opcFocusChanged(B,
//     -                         old) at once, as Orbiter does while the simulation is paused:
//                               its calls below it. Several can come between two steps; each
//                               tells the change from the focus last told of, as does a step.
// At "close" the XRSound add-on ends its session, destroying its engines, and then the host
// deletes its annotations (unless it keeps them) and calls opcCloseRenderViewport. A call on a
// destroyed engine or on a deleted annotation fails the case whatever is shown.
//
// A callback without indented lines is not checked, but every case must check something: the
// calls of a callback ("-" for none) or a log. The lines before the first case, if any, are a
// case of their own. The focus goes to an object that a line of the case made, or to none. The
// rest of the words are listed in read.h. The same scenario runs against the Linux stand-in
// host and the Windows build; each compares only the kinds of call it can observe.
//
// The language in three parts: read.h reads a scenario into its actions, run.h plays them
// against the module, and compare.h compares the calls made with those expected.
#pragma once

#include "scenario/compare.h"
#include "scenario/read.h"
#include "scenario/run.h"
