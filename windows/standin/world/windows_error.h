// Windows's error codes in the stand-in host's reports: what the code means, in words, for whoever
// runs it by hand.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// What the error means, with its code: "access denied: ... (error 5)". The common ones in words
// of the stand-in's own, saying what to look at; the others as Windows words them.
std::string WindowsError(std::uint32_t code);

// The same for the calling thread's last error.
std::string LastWindowsError();

}  // namespace standin
