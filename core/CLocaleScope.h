#pragma once
// Runs a scope of number formatting or scanning in the "C" locale, whatever the process
// locale is (Qt sets it from the environment; a decimal comma would be written into files and
// read back as the end of a number). Affects the calling thread only. No Qt.

#include <locale.h>

namespace marvenna {

class CLocaleScope {
  public:
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    static locale_t CLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

}  // namespace marvenna
