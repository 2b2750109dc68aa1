/*
 * Checks which locale name is taken from the environment, and which message catalogue and toolkit
 * texts follow from it. The first test hands the values in as arguments. The parameterised one
 * changes the real environment of the process, runs the whole language set-up and then asks
 * wxWidgets for one of its own texts. The guard that changes the variables has to exist before the
 * set-up is called.
 */
#include "Language.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <vector>

TEST(LocaleNameFromEnvironment, TakesTheFirstSetVariableWithoutItsEncoding)
{
    EXPECT_EQ(LocaleNameFromEnvironment("", "", "fr_CA.UTF-8"), "fr_CA");
    // Encoding and modifier both go, so "fr_BE.UTF-8@euro" becomes "fr_BE"; the later en_US is not
    // considered once an earlier value is set.
    EXPECT_EQ(LocaleNameFromEnvironment("", "fr_BE.UTF-8@euro", "en_US.UTF-8"), "fr_BE");
    EXPECT_EQ(LocaleNameFromEnvironment("de_DE.UTF-8", "fr_FR.UTF-8", "fr_FR.UTF-8"), "de_DE");
    // "C" names no language, so it ends like having no variable at all.
    EXPECT_EQ(LocaleNameFromEnvironment("", "", "C.UTF-8"), "");
    EXPECT_EQ(LocaleNameFromEnvironment("", "", ""), "");
}

namespace {

struct LanguageCase {
    const char* Name;
    const char* Locale;
    const char* Catalogue;
    const char* Cancel;  // the toolkit's own text for it
};

// Sets the locale variables for one test and puts the old ones back.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const wxString& locale)
    {
        for (const char* name : kNames) {
            wxString value;
            // Set is kept apart from the value so that an unset variable is not restored as an
            // empty one. Braced initialisers run left to right, so wxGetEnv has filled value
            // before it is copied.
            Saved.push_back({name, wxGetEnv(name, &value), value});
        }
        // gettext lets LANGUAGE outrank LC_ALL for messages, so a value from the developer's
        // session could change the result.
        wxUnsetEnv("LANGUAGE");
        wxUnsetEnv("LC_MESSAGES");
        wxSetEnv("LC_ALL", locale);
        wxSetEnv("LANG", locale);
    }
    ~LocaleEnvironment()
    {
        for (const auto& variable : Saved) {
            if (variable.Set) {
                wxSetEnv(variable.Name, variable.Value);
            } else {
                wxUnsetEnv(variable.Name);
            }
        }
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    struct Variable {
        wxString Name;
        bool Set;
        wxString Value;
    };
    std::vector<Variable> Saved;
};

class UserLanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(UserLanguageChoice, TheToolkitSpeaksOnlyTheProgramsLanguages)
{
    const LanguageCase& c = GetParam();
    const LocaleEnvironment environment(c.Locale);
    const UserLanguage language = SetUpUserLanguage("/nonexistent");
    EXPECT_EQ(language.Catalogue.utf8_string(), c.Catalogue);
    EXPECT_EQ(wxGetTranslation("Cancel").utf8_string(), c.Cancel);
}

// Canadian French shares the fr_FR catalogue. German and Spanish fall back to en_US, and the
// toolkit's button has to stay English with it rather than mix two languages.
const LanguageCase kLanguages[] = {
    {"French", "fr_FR.UTF-8", "fr_FR", "Annuler"},
    {"Canadian French", "fr_CA.UTF-8", "fr_FR", "Annuler"},
    {"German", "de_DE.UTF-8", "en_US", "Cancel"},
    {"Spanish", "es_ES.UTF-8", "en_US", "Cancel"},
    {"CLocale", "C.UTF-8", "en_US", "Cancel"},
};

INSTANTIATE_TEST_SUITE_P(Locales, UserLanguageChoice, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) {
                             wxString name = info.param.Name;
                             // GoogleTest does not accept spaces in test names: "Canadian French"
                             // becomes "CanadianFrench".
                             name.Replace(" ", "");
                             return name.ToStdString();
                         });

}  // namespace
