// A plug-in with the mistakes that the checks of Yawkeep.dll are there to catch: the host's
// vessel method is declared without its const, so the DLL imports a name that Orbiter.exe does
// not export, and the DLL has no string table for the Launchpad.
class VESSEL {
 public:
  double GetSlipAngle() __asm__("\"?GetSlipAngle@VESSEL@@QAENXZ\"");
};

extern "C" __declspec(dllexport) double opcSlip(VESSEL* vessel) { return vessel->GetSlipAngle(); }
