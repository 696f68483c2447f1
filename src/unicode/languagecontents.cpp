/*
 * Fills a language table with the characters each language needs: one entry per row of a built-in
 * list, and afterwards the importance of some scripts. LanguageContentsAppend walks the rows; a
 * language row's text is split at blanks and each token goes through appendToken to the table's
 * append functions, while a character set row takes its codes from the array that LanguageSetNamed
 * finds. A failure to add an entry or to store valid content stops the work; a malformed token is
 * dropped and the rest of its row still counts. The lists are constants, so only the caller's
 * table changes.
 */
#include "languagecontents.h"

#include "languagesets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A row's characters: hexadecimal codes, ranges "first-last" and ASCII letter
// strings after an apostrophe, separated by blanks; a row of a character set
// takes the generated array of its name instead.
struct LanguageRow {
    // Passed to the table together with the name, because the name alone does not identify a row:
    // Belarusian and Bosnian stand under both Latin and Cyrillic, Uighur under Cyrillic and
    // Arabic. Keep the spelling the same as in kImportance, which refers to scripts by this text.
    const char *script;
    // In a character set row this is also the key for LanguageSetNamed, so it must keep to the
    // spelling in LanguageSets; with no match the entry is still added, but gets no characters.
    const char *name;
    // Codes may come twice and are handed on as they stand: the Cyrillic Montenegrin row names
    // 0417 and 0437 although its ranges 0410-0418 and 0430-0438 hold them, and the Arabic Uighur
    // row repeats 0626. Null in a character set row, where it is not read.
    const char *content;
    // Must be true wherever content is null, as the token loop reads content without a test.
    bool characterSet;
};

// The final blank is part of the macro: adjacent literals are joined as they stand, and without it
// BASIC "00C1" would end in 0061-007A00C1, one range up to 0x7A00C1 instead of a range and a code.
// A row that puts text before another macro ends that text with a blank for the same reason. The
// two ranges are the 26 capitals and the 26 small letters of ASCII.
#define BASIC "0041-005A 0061-007A "
// Quotation marks: low-high (German use), guillemets, English curly ones.
#define QLOW "201A 201C 201E 2018 "
// Two single codes, not a range: 00AB-00BB would take in 17 characters.
#define GUIL "00AB 00BB "
// Gives four codes and leaves out 201A and 201B between the pairs. QLOW shares 2018 and 201C with
// it, so a row with both macros would append these twice; no row does.
#define QENG "2018-2019 201C-201D "
// The Cyrillic alphabet of Russian without its old letters.
#define CYR "0410-044F 0401 0451 "

// One entry is added for each row, in this order, so a new language needs only a new row. Some
// rows do without BASIC: Afar spells out ranges that leave out J, P, V, X and Z, and Comorian uses
// a letter string without Q, V and X. Both forms can stand in one row, as in Hawaiian, where the
// letter string ends at the first blank and codes follow. CYR stands for 66 codes, the 64 of
// 0410-044F and two more.
const LanguageRow kRows[] = {
    // Latin
    {"Latin", "Afar", "0041-0049 004B-004F 0051-0055 0057 0059 0061-0069 006B-006F 0071-0075 0077 0079", false},
    {"Latin", "Afrikaans", BASIC "00C1 00C8-00CB 00CE-00CF 00D4 00DB 00E1 00E8-00EB 00EE-00EF 00F4 00FB 0149 " QENG, false},
    {"Latin", "Albanian", BASIC "00C7 00CB 00E7 00EB " GUIL QLOW, false},
    {"Latin", "Azerbaijani", BASIC "00C7 00D6 00DC 00E7 00F6 00FC 011E-011F 0130-0131 015E-015F 018F 0259 " GUIL, false},
    {"Latin", "Basque", BASIC "00D1 00F1 00DC 00FC " GUIL QENG, false},
    {"Latin", "Belarusian", BASIC "0106-0107 010C-010D 0141-0144 015A-015B 0160-0161 016C-016D 0179-017A 017D-017E " GUIL, false},
    {"Latin", "Bislama", BASIC "00C9 00E9 00DC 00FC", false},
    {"Latin", "Bosnian", BASIC "0106-0107 010C-010D 0110-0111 0160-0161 017D-017E " QLOW, false},
    {"Latin", "Breton", BASIC "00C2 00CA 00D1 00D9 00DC 00E2 00EA 00F1 00F9 00FC " GUIL, false},
    {"Latin", "Catalan", BASIC "00C0 00C7-00C9 00CD 00CF 00D2-00D3 00DA 00DC 00E0 00E7-00E9 00ED 00EF 00F2-00F3 00FA 00FC 00B7 013F-0140 " GUIL QENG, false},
    {"Latin", "Chamorro", BASIC "00C5 00D1 00E5 00F1 02BB", false},
    {"Latin", "Chichewa", BASIC "0174-0175", false},
    {"Latin", "Comorian", "'ABCDEFGHIJKLMNOPRSTUWYZabcdefghijklmnoprstuwyz", false},
    {"Latin", "Croatian", BASIC "0106-0107 010C-010D 0110-0111 0160-0161 017D-017E " QLOW GUIL, false},
    {"Latin", "Czech", BASIC "00C1 00C9 00CD 00D3 00DA 00DD 00E1 00E9 00ED 00F3 00FA 00FD 010C-010F 011A-011B 0147-0148 0158-0159 0160-0161 0164-0165 016E-016F 017D-017E " QLOW, false},
    {"Latin", "Danish", BASIC "00C5-00C6 00D8 00E5-00E6 00F8 00C9 00E9 " GUIL QLOW, false},
    {"Latin", "Dutch", BASIC "00C1 00C4 00C9 00CB 00CD 00CF 00D3 00D6 00DA 00DC 00E1 00E4 00E9 00EB 00ED 00EF 00F3 00F6 00FA 00FC 0132-0133 " QENG, false},
    {"Latin", "English", BASIC QENG, false},
    {"Latin", "Esperanto", BASIC "0108-0109 011C-011D 0124-0125 0134-0135 015C-015D 016C-016D " QENG, false},
    {"Latin", "Estonian", BASIC "00C4 00D5-00D6 00DC 00E4 00F5-00F6 00FC 0160-0161 017D-017E " QLOW, false},
    {"Latin", "Faroese", BASIC "00C1 00C6 00CD 00D0 00D3 00D8 00DA 00DD 00E1 00E6 00ED 00F0 00F3 00F8 00FA 00FD " QLOW, false},
    {"Latin", "Fijian", BASIC QENG, false},
    {"Latin", "Filipino/Tagalog", BASIC "00D1 00F1 " QENG, false},
    {"Latin", "Finnish", BASIC "00C4-00C5 00D6 00E4-00E5 00F6 0160-0161 017D-017E 201D 2019 00BB", false},
    {"Latin", "Flemish", BASIC "00C1 00C4 00C9 00CB 00CD 00CF 00D3 00D6 00DA 00DC 00E1 00E4 00E9 00EB 00ED 00EF 00F3 00F6 00FA 00FC " QENG, false},
    {"Latin", "French", BASIC "00AB 00BB 00C0 00C2 00C6-00CB 00CE-00CF 00D1 00D4 00D9 00DB-00DC 00E0 00E2 00E6-00EB 00EE-00EF 00F1 00F4 00F9 00FB-00FC 00FF 0152-0153 0178", false},
    {"Latin", "Gaelic (Irish)", BASIC "00C1 00C9 00CD 00D3 00DA 00E1 00E9 00ED 00F3 00FA " QENG, false},
    {"Latin", "Gaelic (Manx)", BASIC "00C7 00E7 " QENG, false},
    {"Latin", "Gaelic (Scottish)", BASIC "00C0 00C8 00CC 00D2 00D9 00E0 00E8 00EC 00F2 00F9 " QENG, false},
    {"Latin", "Gagauz", BASIC "00C4 00C7 00D6 00DC 00E4 00E7 00F6 00FC 011E-011F 0130-0131 015E-015F 0162-0163 00CA 00EA", false},
    {"Latin", "German", BASIC "00AB 00BB 00C4 00D6 00DC 00DF 00E4 00F6 00FC 2018 201A 201C 201E 2039-203A", false},
    {"Latin", "Gikuyu", BASIC "0128-0129 0168-0169", false},
    {"Latin", "Gilbertese/Kiribati", "'ABEFIKMNORTUWabefikmnortuw", false},
    {"Latin", "Greenlandic", BASIC "00C5-00C6 00D8 00E5-00E6 00F8 0138 " GUIL, false},
    {"Latin", "Guarani", BASIC "00C1 00C3 00C9 00CD 00D1 00D3 00DA 00DD 00E1 00E3 00E9 00ED 00F1 00F3 00FA 00FD 1EBC-1EBD 0128-0129 00D5 00F5 0168-0169 1EF8-1EF9 2019", false},
    {"Latin", "Haitian_Creole", BASIC "00C8 00D2 00E8 00F2 " GUIL, false},
    {"Latin", "Hawaiian", "'AEHIKLMNOPUWaehiklmnopuw 0100-0101 0112-0113 012A-012B 014C-014D 016A-016B 02BB", false},
    {"Latin", "Hungarian", BASIC "00C1 00C9 00CD 00D3 00D6 00DA 00DC 00E1 00E9 00ED 00F3 00F6 00FA 00FC 0150-0151 0170-0171 201E 201D " GUIL, false},
    {"Latin", "Icelandic", BASIC "00C1 00C6 00C9 00CD 00D0 00D3 00D6 00DA 00DD-00DE 00E1 00E6 00E9 00ED 00F0 00F3 00F6 00FA 00FD-00FE " QLOW, false},
    {"Latin", "Igo/Igbo", BASIC "1ECA-1ECB 1ECC-1ECD 1EE4-1EE5 1E44-1E45", false},
    {"Latin", "Indonesian", BASIC QENG, false},
    {"Latin", "Irish", BASIC "00C1 00C9 00CD 00D3 00DA 00E1 00E9 00ED 00F3 00FA 1E02-1E03 010A-010B 1E0A-1E0B 1E1E-1E1F 0120-0121 1E40-1E41 1E56-1E57 1E60-1E61 1E6A-1E6B", false},
    {"Latin", "Italian", BASIC "00C0 00C8-00C9 00CC 00D2 00D9 00E0 00E8-00E9 00EC 00F2 00F9 " GUIL QENG, false},
    {"Latin", "Javanese", BASIC "00C8-00C9 00E8-00E9", false},
    {"Latin", "Kashubian", BASIC "0104-0105 00C3 00E3 00C9 00E9 00CB 00EB 0118-0119 0141-0142 0143-0144 00D2-00D3 00F2-00F3 00D4 00F4 00D9 00F9 017B-017C", false},
    {"Latin", "Kinyarwanda", BASIC QENG, false},
    {"Latin", "Kirundi", BASIC QENG, false},
    {"Latin", "Latin", BASIC "0100-0101 0112-0113 012A-012B 014C-014D 016A-016B 0232-0233", false},
    {"Latin", "Latvian", BASIC "0100-0101 010C-010D 0112-0113 0122-0123 012A-012B 0136-0137 013B-013C 0145-0146 0160-0161 016A-016B 017D-017E " QLOW, false},
    {"Latin", "Lithuanian", BASIC "0104-0105 010C-010D 0116-0119 012E-012F 0160-0161 016A-016B 0172-0173 017D-017E " QLOW, false},
    {"Latin", "Luba/Ciluba/Kasai", BASIC "00C0-00C2 00C8-00CA 00CC-00CE 00D2-00D4 00D9-00DB 00E0-00E2 00E8-00EA 00EC-00EE 00F2-00F4 00F9-00FB", false},
    {"Latin", "Luxembourgish", BASIC "00C4 00C9 00CB 00E4 00E9 00EB " QLOW, false},
    {"Latin", "Malagasy", BASIC "00D4 00F4 00C0 00E0 00D1 00F1 " GUIL, false},
    {"Latin", "Malay", BASIC QENG, false},
    {"Latin", "Maltese", BASIC "00C0 00C8 00CC 00D2 00D9 00E0 00E8 00EC 00F2 00F9 010A-010B 0120-0121 0126-0127 017B-017C " QENG, false},
    {"Latin", "Maori", "'AEHIKMNOPRTUWaehikmnoprtuw 0100-0101 0112-0113 012A-012B 014C-014D 016A-016B", false},
    {"Latin", "Marquesan", "'AEFHIKMNOPRTUVaefhikmnoprtuv 0100-0101 0112-0113 012A-012B 014C-014D 016A-016B 02BC", false},
    {"Latin", "Marshallese", BASIC "0100-0101 013B-013C 0145-0146 1E44-1E45 00D6 00F6 014C-014D 016A-016B", false},
    {"Latin", "Moldovan/Moldovian/Romanian", BASIC "00C2 00CE 00E2 00EE 0102-0103 0218-021B 015E-015F 0162-0163 201E 201D " GUIL, false},
    {"Latin", "Montenegrin", BASIC "0106-0107 010C-010D 0110-0111 0160-0161 017D-017E 015A-015B 0179-017A " QLOW, false},
    {"Latin", "Nauruan", BASIC "00C3 00E3 0168-0169 00D5 00F5 00D1 00F1", false},
    {"Latin", "Ndebele", BASIC QENG, false},
    {"Latin", "Norwegian", BASIC "00C5-00C6 00D8 00E5-00E6 00F8 00C0 00C9 00D2-00D4 00E0 00E9 00F2-00F4 " GUIL QLOW, false},
    {"Latin", "Oromo", BASIC "2019", false},
    {"Latin", "Palauan/Belauan", BASIC QENG, false},
    {"Latin", "Polish", BASIC "00D3 00F3 0104-0107 0118-0119 0141-0144 015A-015B 0179-017C 201E 201D " GUIL, false},
    {"Latin", "Portuguese", BASIC "00C0-00C3 00C7 00C9-00CA 00CD 00D3-00D5 00DA 00DC 00E0-00E3 00E7 00E9-00EA 00ED 00F3-00F5 00FA 00FC " GUIL QENG, false},
    {"Latin", "Quechua", BASIC "00D1 00F1 00C1 00E1 00C9 00E9 00CD 00ED 00D3 00F3 00DA 00FA 00DC 00FC", false},
    {"Latin", "Romanian", BASIC "00C2 00CE 00E2 00EE 0102-0103 0218-021B 201E 201D " GUIL, false},
    {"Latin", "Romansh", BASIC "00C0 00C8-00C9 00CC 00D2 00D9 00E0 00E8-00E9 00EC 00F2 00F9 00C4 00D6 00DC 00E4 00F6 00FC " GUIL, false},
    {"Latin", "Sami", BASIC "00C1 00E1 010C-010D 0110-0111 014A-014B 0160-0161 0166-0167 017D-017E 00C4 00E4 00C5 00E5 00D6 00F6 00C6 00E6 00D8 00F8 00CF 00EF", false},
    {"Latin", "Samoan", BASIC "0100-0101 0112-0113 012A-012B 014C-014D 016A-016B 02BB", false},
    {"Latin", "Sango", BASIC "00C2 00C4 00CA-00CB 00CE-00CF 00D4 00D6 00DB-00DC 00E2 00E4 00EA-00EB 00EE-00EF 00F4 00F6 00FB-00FC", false},
    {"Latin", "Serbian", BASIC "0106-0107 010C-010D 0110-0111 0160-0161 017D-017E " QLOW, false},
    {"Latin", "Sesotho", BASIC "00CA 00EA 00D4 00F4 0160-0161", false},
    {"Latin", "Setswana/Sitswana/Tswana", BASIC "00CA 00EA 00D4 00F4", false},
    {"Latin", "Seychellois_Creole", BASIC QENG, false},
    {"Latin", "SiSwati/Swati/Swazi", BASIC QENG, false},
    {"Latin", "Silesian", BASIC "0106-0107 0141-0144 00D3 00F3 015A-015B 0179-017C 0104-0105 0118-0119 014C-014D 00D4 00F4 0168-0169 016E-016F 010C-010D 0158-0159 0160-0161 017D-017E", false},
    {"Latin", "Slovak", BASIC "00C1 00C4 00C9 00CD 00D3-00D4 00DA 00DD 00E1 00E4 00E9 00ED 00F3-00F4 00FA 00FD 010C-010F 0139-013A 013D-013E 0147-0148 0154-0155 0160-0161 0164-0165 017D-017E " QLOW, false},
    {"Latin", "Slovenian", BASIC "010C-010D 0160-0161 017D-017E 0106-0107 0110-0111 " QLOW GUIL, false},
    {"Latin", "Somali", BASIC "2019", false},
    {"Latin", "Sorbian", BASIC "0106-0107 010C-010D 011A-011B 0141-0144 00D3 00F3 0158-0159 0154-0155 015A-015B 0160-0161 0179-017A 017D-017E " QLOW, false},
    {"Latin", "Sotho", BASIC "00CA 00EA 00D4 00F4 0160-0161", false},
    {"Latin", "Spanish", BASIC "00A1 00BF 00C1 00C9 00CD 00D1 00D3 00DA 00DC 00E1 00E9 00ED 00F1 00F3 00FA 00FC " GUIL QENG, false},
    {"Latin", "Swahili", BASIC QENG, false},
    {"Latin", "Swedish", BASIC "00C4-00C5 00D6 00E4-00E5 00F6 00C9 00E9 201D 2019 00BB", false},
    {"Latin", "Tahitian", "'AEFHIMNOPRTUVaefhimnoprtuv 0100-0101 0112-0113 012A-012B 014C-014D 016A-016B", false},
    {"Latin", "Tetum", BASIC "00C1 00C9 00CD 00D1 00D3 00DA 00E1 00E9 00ED 00F1 00F3 00FA", false},
    {"Latin", "Tok_Pisin", BASIC QENG, false},
    {"Latin", "Tongan", "'AEFHIKLMNOPSTUVaefhiklmnopstuv 0100-0101 0112-0113 012A-012B 014C-014D 016A-016B 02BB", false},
    {"Latin", "Tsonga", BASIC QENG, false},
    {"Latin", "Tswana", BASIC "00CA 00EA 00D4 00F4", false},
    {"Latin", "Tuareg/Berber", BASIC "010C-010D 1E0C-1E0D 0190 025B 01E6-01E7 0194 0263 1E24-1E25 1E92-1E93 1E5A-1E5B 1E62-1E63 1E6C-1E6D 01B7 0292", false},
    {"Latin", "Turkish", BASIC "00C2 00C7 00CE 00D6 00DB 00DC 00E2 00E7 00EE 00F6 00FB 00FC 011E-011F 0130-0131 015E-015F " GUIL QENG, false},
    {"Latin", "Turkmen", BASIC "00C4 00C7 00D6 00DC 00DD 00E4 00E7 00F6 00FC 00FD 0147-0148 015E-015F 017D-017E", false},
    {"Latin", "Tuvaluan", BASIC QENG, false},
    {"Latin", "Uzbek/Usbek", BASIC "02BB 02BC 2018-2019", false},
    {"Latin", "Vietnamese", BASIC "00C0-00C3 00C8-00CA 00CC-00CD 00D2-00D5 00D9-00DA 00DD 00E0-00E3 00E8-00EA 00EC-00ED 00F2-00F5 00F9-00FA 00FD 0102-0103 0110-0111 0128-0129 0168-0169 01A0-01A1 01AF-01B0 1EA0-1EF9 20AB", false},
    {"Latin", "Wallisian", BASIC "0100-0101 0112-0113 012A-012B 014C-014D 016A-016B 02BB", false},
    {"Latin", "Walloon", BASIC "00C2 00C5 00C7-00CB 00CE 00D4 00DB 00E2 00E5 00E7-00EB 00EE 00F4 00FB " GUIL, false},
    {"Latin", "Welsh", BASIC "00C0-00C2 00C4 00C8-00CF 00D2-00D4 00D6 00D9-00DD 00E0-00E2 00E4 00E8-00EF 00F2-00F4 00F6 00F9-00FD 00FF 0174-0178 1E80-1E85 1EF2-1EF3 " QENG, false},
    {"Latin", "Xhosa", BASIC QENG, false},
    {"Latin", "Yoruba", BASIC "00C0-00C1 00C8-00C9 00CC-00CD 00D2-00D3 00D9-00DA 00E0-00E1 00E8-00E9 00EC-00ED 00F2-00F3 00F9-00FA 1EB8-1EB9 1ECC-1ECD 1E62-1E63 0300-0301", false},
    {"Latin", "Zulu", BASIC QENG, false},

    // Cyrillic
    {"Cyrillic", "Abaza", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Abkhazian", CYR "049E-049F 04A6-04A7 04A8-04A9 04AC-04AD 04B2-04B3 04B4-04B5 04B6-04B9 04BC-04BF 04D8-04D9 04E0-04E1 04F7 0516-0517 051E-051F 00AB 00BB", false},
    {"Cyrillic", "Adyghe", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Agul", CYR "04C0 04CF", false},
    {"Cyrillic", "Avar", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Balkar", CYR "0492-0493 049A-049B 04A2-04A3 04AE-04AF", false},
    {"Cyrillic", "Bashkir", CYR "0492-0493 0498-0499 04A0-04A1 04A2-04A3 04AA-04AB 04AE-04AF 04BA-04BB 04D8-04D9 04E8-04E9 00AB 00BB", false},
    {"Cyrillic", "Belarusian", "0410-0417 0419-0428 042B-042F 0430-0437 0439-0448 044B-044F 0401 0451 0406 0456 040E 045E 2019 00AB 00BB", false},
    {"Cyrillic", "Bosnian", "0408 0409-040B 040F 0458-045B 045F 0402 0452 0410-0418 041A-0428 0430-0438 043A-0448 201E 201C", false},
    {"Cyrillic", "Bulgarian", "0410-042A 042C 042E-042F 0430-044A 044C 044E-044F 045D 00AB 00BB 201E 201C", false},
    {"Cyrillic", "Buryat", CYR "04AE-04AF 04BA-04BB 04E8-04E9 00AB 00BB", false},
    {"Cyrillic", "Chechen", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Chukchi", CYR "04A4-04A5 04C3-04C4 04C7-04C8 04CD-04CE 00AB 00BB", false},
    {"Cyrillic", "Chuvash", CYR "04D0-04D1 04D6-04D7 04AA-04AB 04F2-04F3 00AB 00BB", false},
    {"Cyrillic", "Crimean_Tatar", CYR "00AB 00BB", false},
    {"Cyrillic", "Dargin/Dargwa", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Dungan", CYR "0496-0497 04A2-04A3 04AE-04AF 040E 045E 04D8-04D9", false},
    {"Cyrillic", "Erzya", CYR "00AB 00BB", false},
    {"Cyrillic", "Ingush", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Kabardian", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Kalmyk", CYR "04D8-04D9 0496-0497 04A2-04A3 04E8-04E9 04AE-04AF 04BA-04BB 00AB 00BB", false},
    {"Cyrillic", "Karachay", CYR "0492-0493 049A-049B 04A2-04A3 04AE-04AF 00AB 00BB", false},
    {"Cyrillic", "Karakalpak", CYR "04D8-04D9 0492-0493 049A-049B 04A2-04A3 04E8-04E9 04AE-04AF 04B2-04B3 040E 045E 00AB 00BB", false},
    {"Cyrillic", "Kazakh", CYR "04D8-04D9 0492-0493 049A-049B 04A2-04A3 04E8-04E9 04B0-04B1 04AE-04AF 04BA-04BB 0406 0456 00AB 00BB", false},
    {"Cyrillic", "Khinalugh", CYR "04C0 04CF", false},
    {"Cyrillic", "Komi", CYR "0406 0456 04E6-04E7 0500-0507 00AB 00BB", false},
    {"Cyrillic", "Kumyk", CYR "00AB 00BB", false},
    {"Cyrillic", "Kyrgyz", CYR "04A2-04A3 04E8-04E9 04AE-04AF 00AB 00BB", false},
    {"Cyrillic", "Lak", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Lezgian", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Macedonian", "0410-0418 041A-0428 0430-0438 043A-0448 0403 0453 0405 0455 0408-040A 0458-045A 040C 045C 040F 045F 201E 201C", false},
    {"Cyrillic", "Moksha", CYR "00AB 00BB", false},
    {"Cyrillic", "Moldovan", CYR "04C1-04C2 00AB 00BB", false},
    {"Cyrillic", "Mongolian", CYR "04E8-04E9 04AE-04AF 00AB 00BB", false},
    {"Cyrillic", "Montenegrin", "0408 0409-040B 040F 0458-045B 045F 0402 0452 0410-0418 041A-0428 0430-0438 043A-0448 0417 0437 0301 201E 201C", false},
    {"Cyrillic", "Nanai", CYR "04A2-04A3 04E6-04E7 04EE-04EF 00AB 00BB", false},
    {"Cyrillic", "Nogai", CYR "04A2-04A3 04E8-04E9 04AE-04AF 00AB 00BB", false},
    {"Cyrillic", "Ossetian", CYR "04D4-04D5 00AB 00BB", false},
    {"Cyrillic", "Russian", "00AB 00BB 0401 0406 0410-044F 0451 0456 0462-0463 0472-0475 2039-203A", false},
    {"Cyrillic", "Rusyn", CYR "0406 0456 0407 0457 0404 0454 040E 045E 0490-0491 00AB 00BB", false},
    {"Cyrillic", "Rutul", CYR "04C0 04CF", false},
    {"Cyrillic", "Serbian", "0408 0409-040B 040F 0458-045B 045F 0402 0452 0410-0418 041A-0428 0430-0438 043A-0448 201E 201C", false},
    {"Cyrillic", "Tabasaran", CYR "04C0 04CF 00AB 00BB", false},
    {"Cyrillic", "Tajik", CYR "0492-0493 04E2-04E3 049A-049B 04EE-04EF 04B2-04B3 04B6-04B7 00AB 00BB", false},
    {"Cyrillic", "Tat/Tati", CYR "0492-0493 04B8-04B9 04BA-04BB 04D8-04D9 04AE-04AF", false},
    {"Cyrillic", "Tatar", CYR "04D8-04D9 04E8-04E9 04AE-04AF 0496-0497 04A2-04A3 04BA-04BB 00AB 00BB", false},
    {"Cyrillic", "Turkmen", CYR "04D8-04D9 0496-0497 04A2-04A3 04E8-04E9 04AE-04AF 00AB 00BB", false},
    {"Cyrillic", "Tuva/Tuvan/Tuvinian", CYR "04A2-04A3 04E8-04E9 04AE-04AF 00AB 00BB", false},
    {"Cyrillic", "Uighur", CYR "04D8-04D9 0492-0493 049A-049B 04A2-04A3 04E8-04E9 04AE-04AF 04BA-04BB 0496-0497 00AB 00BB", false},
    {"Cyrillic", "Ukrainian", "0410-0429 042C 042E-042F 0430-0449 044C 044E-044F 0404 0454 0406-0407 0456-0457 0490-0491 2019 00AB 00BB 201E 201C", false},
    {"Cyrillic", "Uzbek", CYR "040E 045E 049A-049B 0492-0493 04B2-04B3 00AB 00BB", false},

    // Greek
    {"Greek", "Greek", "0374-0375 037A 037E 0384-038A 038C 038E-03A1 03A3-03CE", false},
    {"Greek", "Polytonic Greek", "0374-0375 037A 037E 0384-038A 038C 038E-03A1 03A3-03CE 1F00-1F15 1F18-1F1D 1F20-1F45 1F48-1F4D 1F50-1F57 1F59 1F5B 1F5D 1F5F-1F7D 1F80-1FB4 1FB6-1FC4 1FC6-1FD3 1FD6-1FDB 1FDD-1FEF 1FF2-1FF4 1FF6-1FFE", false},

    // Arabic: the letters of the basic alphabet, the signs, and each language's own letters.
#define ARABIC "060C 061B 061F 0621-063A 0640-064A 0660-0669 "
    {"Arabic", "Arabic", ARABIC, false},
    {"Arabic", "Farsi", ARABIC "067E 0686 0698 06A9 06AF 06CC", false},
    {"Arabic", "Ingush", ARABIC "06A9 06AF 0686", false},
    {"Arabic", "Kashmiri", ARABIC "0679 067E 0686 0688 0691 0698 06A9 06AF 06BA 06BE 06C1 06CC 06D2 0620 065F", false},
    {"Arabic", "Kirghiz", ARABIC "06AD 06C6 06C7 06C9 06CB 06D0 06D5", false},
    {"Arabic", "Kurdish", ARABIC "067E 0686 0698 06A4 06A9 06AF 06B5 06BE 06C6 06CC 06CE 06D5", false},
    {"Arabic", "Moroccan", ARABIC "06A4 06A8", false},
    {"Arabic", "Pashto", ARABIC "067C 067E 0681 0685 0686 0689 0693 0696 0698 069A 06A9 06AB 06AF 06BC 06CC 06CD 06D0", false},
    {"Arabic", "Sindi", ARABIC "067A 067B 067D 067E 067F 0680 0683 0684 0686 0687 068A 068C 068D 068E 068F 0699 06A6 06A9 06AA 06B3 06B1 06BB 06BE", false},
    {"Arabic", "Tunisian", ARABIC "06A4 06A8", false},
    {"Arabic", "Uighur", ARABIC "067E 0686 0698 06AD 06AF 06BE 06C6 06C7 06C8 06CB 06D0 06D5 06C9 0626", false},
    {"Arabic", "Urdu", ARABIC "0679 067E 0686 0688 0691 0698 06A9 06AF 06BA 06BE 06C1 06C3 06CC 06D2 06D4", false},

    {"Hebrew", "Hebrew", "05AF-05B9 05BB-05C3 05D0-05EA", false},
    {"Armenian", "Armenian", "0531-0556 055A-055F 0561-0586 0589-058A", false},
    {"Georgian", "Georgian", "10D0-10F0", false},
    {"Thai", "Thai", "0E01-0E3A 0E3F-0E5B", false},
    {"Devanagari", "Hindi", "0901-0939 093C-094D 0950-0954 0958-0970 097B-097F", false},
    {"Devanagari", "Nepali", "0901-0939 093C-094D 0950-0954 0958-0970 097B-097F", false},
    {"Bengali", "Bengali", "0981-0983 0985-098C 098F-0990 0993-09A8 09AA-09B0 09B2 09B6-09B9 09BC-09C4 09C7-09C8 09CB-09CE 09D7 09DC-09DD 09DF-09E3 09E6-09EF", false},
    {"Burmese", "Myanmar", "1000-1059", false},
    {"Ethiopic", "Amharic", "1200-1248 124A-124D 1250-1256 1258 125A-125D 1260-1288 128A-128D 1290-12B0 12B2-12B5 12B8-12BE 12C0 12C2-12C5 12C8-12D6 12D8-1310 1312-1315 1318-135A 135F-137C", false},
    {"Ethiopic", "Tigrinya", "1200-1248 124A-124D 1250-1256 1258 125A-125D 1260-1288 128A-128D 1290-12B0 12B2-12B5 12B8-12BE 12C0 12C2-12C5 12C8-12D6 12D8-1310 1312-1315 1318-135A 135F-137C", false},
    {"Khmer", "Khmer", "1780-17DD 17E0-17E9", false},
    {"Lao", "Lao", "0E81-0E82 0E84 0E87-0E88 0E8A 0E8D 0E94-0E97 0E99-0E9F 0EA1-0EA3 0EA5 0EA7 0EAA-0EAB 0EAD-0EB9 0EBB-0EBD 0EC0-0EC4 0EC6 0EC8-0ECD 0ED0-0ED9", false},
    {"Tamil", "Tamil", "0B82-0B83 0B85-0B8A 0B8E-0B90 0B92-0B95 0B99-0B9A 0B9C 0B9E-0B9F 0BA3-0BA4 0BA8-0BAA 0BAE-0BB9 0BBE-0BC2 0BC6-0BC8 0BCA-0BCD 0BD0 0BD7 0BE6-0BEF", false},
    {"Thaana", "Dhivehi", "0780-07B1", false},
    {"Tibetian", "Dzongkha", "0F40-0F47 0F49-0F6A 0F71-0F84 0F90-0F97 0F99-0FAD", false},

    // Character sets
    {"CJK", "Chinese_Big5", nullptr, true},
    {"CJK", "Chinese_GB18030", nullptr, true},
    {"CJK", "Chinese_GB2312", nullptr, true},
    {"CJK", "Chinese_GBK", nullptr, true},
    {"CJK", "Chinese_HKSCS_2008", nullptr, true},
    {"CJK", "Hangul_KSC_5601_1987", nullptr, true},
    {"CJK", "Hangul_KSC_5601_1992", nullptr, true},
    {"CJK", "Hangul_Wansung", nullptr, true},
    {"CJK", "Japanese_JIS_X_0208_1983", nullptr, true},
    {"CJK", "Japanese_JIS_X_0213_2004", nullptr, true},
    {"CustomFontSets", "Adobe_Cyrillic_1", nullptr, true},
    {"CustomFontSets", "Adobe_Latin_1", nullptr, true},
    {"CustomFontSets", "Adobe_Latin_2", nullptr, true},
    {"CustomFontSets", "Adobe_Latin_3", nullptr, true},
    {"CustomFontSets", "Adobe_Latin_4", nullptr, true},
    {"CustomFontSets", "Adobe_Latin_5", nullptr, true},
    {"CustomFontSets", "Apple_Core_Set", nullptr, true},
    {"CustomFontSets", "Microsoft_WGL4", nullptr, true},
    {"CustomFontSets", "ZOV++_OTF_Plus", nullptr, true},
    {"CustomFontSets", "ZOV++_OTF_Standard", nullptr, true},
};

struct Importance {
    const char *script;
    // Handed to the table unchanged. It may be negative, like the -5 of CustomFontSets, so 0 is
    // not the lowest value.
    int32_t importance;
};

// Not every script of kRows is listed: Bengali, Burmese, Ethiopic, Khmer, Lao, Tamil, Thaana,
// Tibetian and CJK are absent, and LanguageContentsAppend sets no importance for them. A new
// script that needs a place among these has to be added here as well as in kRows. The values fall
// in steps of ten from Latin at 100 to Devanagari at 20, with CustomFontSets below zero.
const Importance kImportance[] = {
    {"Latin", 100}, {"Cyrillic", 90}, {"Greek", 80},     {"Arabic", 70}, {"Hebrew", 60},
    {"Armenian", 50}, {"Georgian", 40}, {"Thai", 30}, {"Devanagari", 20}, {"CustomFontSets", -5},
};

// Appends one content token; 0, 1 for a bad token (reported by the
// appender), 2 when memory ran out.
int appendToken(LanguageEntry *entry, const char *token, size_t length)
{
    // A private copy, since the token is a piece of a constant literal and usually ends at a
    // blank, not at a zero: strtol and strchr need the terminator, and a range is cut in two by
    // overwriting its dash.
    char text[256];
    // With the terminator, 255 bytes is the most that fits. A longer token counts as bad, not as
    // lack of memory, so the caller skips it and goes on; it never reaches an append function.
    if (length >= sizeof text)
        return 1;
    std::memcpy(text, token, length);
    text[length] = 0;
    // Tested before the dash, so a hyphen inside a letter string is a character and not a range
    // sign.
    if (text[0] == '\'') {
        for (const char *c = text + 1; *c; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            // The append function's result is used only as success or failure, so the cause is
            // worked out beforehand. Bytes 0x21 to 0x7E are proper characters; with any other byte
            // in the string a failure is put down to the string (1), and without one to memory
            // (2). The string is handed over either way, which gives the appender the chance to
            // report it.
            if (byte <= 0x20 || byte >= 0x7F)
                return append_char_string(entry, text + 1) == 0 ? 0 : 1;
        }
        return append_char_string(entry, text + 1) == 0 ? 0 : 2;
    }
    // Writing a zero over the dash leaves two strings in text: 0041-005A becomes 0041 and 005A,
    // read as 65 and 90, the 26 capitals. Only the first dash divides.
    if (char *dash = std::strchr(text, '-')) {
        *dash = 0;
        // Base 16 without a prefix, as the rows write their codes. strtol stops at the first
        // character that is no hexadecimal digit and the result is taken as it is, so a row must
        // hold nothing but such digits between its blanks and dashes.
        const auto first = int32_t(std::strtol(text, nullptr, 16));
        const auto last = int32_t(std::strtol(dash + 1, nullptr, 16));
        // A reversed range such as 2019-2018 is still passed on, but its failure is the token's
        // own (1), and the other tokens of the row are added all the same. A range of one code,
        // such as 0041-0041, is in order, and a failure there counts as lack of memory.
        if (first > last)
            return append_char_range(entry, first, last) == 0 ? 0 : 1;
        return append_char_range(entry, first, last) == 0 ? 0 : 2;
    }
    // No form of a single code is treated as bad, so a failure here ends the whole append.
    return append_char(entry, int32_t(std::strtol(text, nullptr, 16))) == 0 ? 0 : 2;
}

} // namespace

// Finds a generated set by its exact name, case included; the first match wins, and null means
// that there is none. The result points into LanguageSets itself and is not to be freed. The name
// must not be null, because strcmp reads it.
const LanguageSet *LanguageSetNamed(const char *name)
{
    for (const LanguageSet &set : LanguageSets) {
        if (std::strcmp(set.name, name) == 0)
            return &set;
    }
    return nullptr;
}

// Counts language and character set rows alike, which is the number of entries a successful
// LanguageContentsAppend adds. It is taken from the array's size at compile time, so it needs no
// table and stays right when rows are added.
int LanguageContentsEntryCount()
{
    return int(sizeof kRows / sizeof kRows[0]);
}

// Returns 0, or 1 as soon as an entry cannot be added or its valid content cannot be stored.
// Nothing is undone then: the entries added so far stay in the table, the last one perhaps with
// part of its characters, and the importances are not set. A caller has to discard such a table or
// accept it as partial. A second call on the same table goes through all rows again, as no check
// for existing entries is made here.
int LanguageContentsAppend(LanguageTable *table)
{
    for (const LanguageRow &row : kRows) {
        LanguageEntry *entry = LanguageTableAddEntry(table, row.script, row.name);
        if (!entry)
            return 1;
        if (row.characterSet) {
            const LanguageSet *set = LanguageSetNamed(row.name);
            // A set that is not found is passed over without an error; only a failed append of a
            // found one ends the call. The length comes from the set, so the array needs no end
            // mark.
            if (set && append_char_array(entry, set->codes, set->count) != 0)
                return 1;
            // These rows have a null content, so the token loop below must not be reached.
            continue;
        }
        // Any number of blanks may separate two tokens, and a blank ends a token in every case,
        // which is why a letter string cannot hold a space. An empty content leaves the entry
        // without characters and is no error.
        for (const char *p = row.content; *p;) {
            while (*p == ' ')
                ++p;
            const char *start = p;
            while (*p && *p != ' ')
                ++p;
            // The two pointers are equal when only blanks were left: the plain Arabic row ends in
            // a blank, so after 0660-0669 one more pass finds no token. Of the results only 2
            // stops the call; 1 is dropped here, so a bad token costs its own characters and no
            // others.
            if (p > start && appendToken(entry, start, size_t(p - start)) == 2)
                return 1;
        }
    }
    // Done after the rows, so that every script listed has had its entries added by the time its
    // importance is set.
    for (const Importance &importance : kImportance)
        LanguageTableSetImportance(table, importance.script, importance.importance);
    return 0;
}
