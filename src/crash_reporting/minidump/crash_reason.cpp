/*
 * Turns a signal number and its code into readable text by table lookup. The signal picks the name
 * first and then the table for its code, because the same number means different things per
 * signal: code 1 is SEGV_MAPERR for SIGSEGV but BUS_ADRALN for SIGBUS. Numbers without an entry
 * shorten the text instead of failing.
 */
#include "crash_reporting/minidump/crash_reason.h"

#include <csignal>
#include <initializer_list>
#include <utility>

namespace vantrel::minidump {

namespace {

using Names = std::initializer_list<std::pair<int, const char*>>;

// Copying `Names` copies a view of the entries, not the entries. Null means that the value has no
// name.
const char* find(Names names, int value) {
  for (const auto& [v, name] : names)
    if (v == value) return name;
  return nullptr;
}

// Initialising these lists directly from braces gives their entries the same static lifetime; a
// list assigned from a temporary one would be left pointing at dead storage.
const Names kSignals = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},
                        {SIGFPE, "SIGFPE"},   {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}};

// Sub-codes the kernel sets for a fault; codes of 0 and below mean a signal that was sent
// (kill, tgkill, raise) and carry no name of their own.
const Names kSegv = {
    {SEGV_MAPERR, "SEGV_MAPERR"}, {SEGV_ACCERR, "SEGV_ACCERR"}, {3, "SEGV_BNDERR"}, {4, "SEGV_PKUERR"}};
const Names kBus = {{BUS_ADRALN, "BUS_ADRALN"},
                    {BUS_ADRERR, "BUS_ADRERR"},
                    {BUS_OBJERR, "BUS_OBJERR"},
                    {4, "BUS_MCEERR_AR"},
                    {5, "BUS_MCEERR_AO"}};
const Names kIll = {{ILL_ILLOPC, "ILL_ILLOPC"}, {ILL_ILLOPN, "ILL_ILLOPN"}, {ILL_ILLADR, "ILL_ILLADR"},
                    {ILL_ILLTRP, "ILL_ILLTRP"}, {ILL_PRVOPC, "ILL_PRVOPC"}, {ILL_PRVREG, "ILL_PRVREG"},
                    {ILL_COPROC, "ILL_COPROC"}, {ILL_BADSTK, "ILL_BADSTK"}};
const Names kFpe = {{FPE_INTDIV, "FPE_INTDIV"}, {FPE_INTOVF, "FPE_INTOVF"}, {FPE_FLTDIV, "FPE_FLTDIV"},
                    {FPE_FLTOVF, "FPE_FLTOVF"}, {FPE_FLTUND, "FPE_FLTUND"}, {FPE_FLTRES, "FPE_FLTRES"},
                    {FPE_FLTINV, "FPE_FLTINV"}, {FPE_FLTSUB, "FPE_FLTSUB"}};
const Names kTrap = {{TRAP_BRKPT, "TRAP_BRKPT"}, {TRAP_TRACE, "TRAP_TRACE"}};

}  // namespace

std::string crash_reason(std::uint32_t signal, std::uint32_t code) {
  const char* name = find(kSignals, static_cast<int>(signal));
  // A signal outside the table keeps its number, as in "signal 31", and its code is left out.
  if (!name) return "signal " + std::to_string(signal);
  std::string text = name;
  // SIGABRT has a name but no code table, so it ends in the null case and is reported by name
  // alone.
  const Names* codes = signal == SIGSEGV   ? &kSegv
                       : signal == SIGBUS  ? &kBus
                       : signal == SIGILL  ? &kIll
                       : signal == SIGFPE  ? &kFpe
                       : signal == SIGTRAP ? &kTrap
                                           : nullptr;
  // The cast restores negative codes stored as unsigned: 4294967290 becomes -6, matches no entry,
  // and a SIGSEGV sent that way reads just "SIGSEGV".
  if (const char* sub = codes ? find(*codes, static_cast<int>(code)) : nullptr) text += std::string(" / ") + sub;
  return text;
}

}  // namespace vantrel::minidump
