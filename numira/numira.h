/* numira: reads the numbers of a character out of a character information
 * page of the game.
 *
 *     int32_t BD1dll(const char* page, const char* key);
 *
 * `page` and `key` are zero-terminated Windows-1251 strings. The result is
 * the value of the quantity `key` for the character the page describes.
 * A null pointer, an unknown key or a page without records gives 0. Only
 * the bytes before the terminating zero are read; no input makes it fail.
 *
 * Records
 * -------
 * The game's character page carries one record per worn item and one for
 * the character's own values, each an HTML comment, so that it reads the
 * same in the page source and in the browser's serialisation of the page:
 *
 *     <!--numira:item mani=120 br_gol=4 mf_krit=5-->
 *     <!--numira:char sila=6 um_asword=2-->
 *
 * - A record starts with exactly "<!--numira:" (case-sensitive) and ends at
 *   the first "-->" after that start. A start without a closing "-->" is no
 *   record (a page that was cut short counts only its complete records).
 * - Right after "numira:" comes the kind, "item" or "char", ended by a blank
 *   (space, tab, CR or LF) or by the "-->". A record of any other kind is
 *   skipped whole.
 * - Then fields, separated by one or more blanks: NAME=VALUE. NAME is one of
 *   the keys below or "sila" (strength); other names are skipped. VALUE is
 *   an optional "-" and one or more decimal digits, nothing else; a field
 *   whose value is anything else is skipped, the rest of the record still
 *   counts. A value beyond the range of int32_t counts as the nearest limit.
 * - Records may stand anywhere in the page; every record counts, and a name
 *   given twice in one record counts twice. Item and char records are read
 *   alike; the kind says what the record describes.
 *
 * Keys
 * ----
 * Each of these is the sum of the field of the same name over all records:
 *
 *     mani         price of the worn equipment
 *     mf_krit      modifier of critical strikes, %
 *     mf_pro_krit  modifier against critical strikes, %
 *     mf_uv        modifier of dodging, %
 *     mf_pro_uv    modifier against dodging, %
 *     br_gol       armour of the head
 *     br_korp      armour of the body
 *     br_nog       armour of the legs
 *     um_knife     skill with knives and knuckle-dusters
 *     um_axe       skill with axes and poleaxes
 *     um_dubina    skill with clubs and maces
 *     um_asword    skill with swords
 *     si_min       addition to the lower bound of the strike power
 *     si_max       addition to the upper bound of the strike power
 *
 * These combine fields:
 *
 *     pov_min      sum of pov_min (the weapon's lower damage) plus sum of sila
 *     pov_max      sum of pov_max (the weapon's upper damage) plus sum of sila
 *     art          1 if any record has an art field whose value is not 0
 *                  (an artefact is worn), else 0
 *
 * Sums are exact and then clamped to the range of int32_t. Keys are
 * compared exactly ("MANI", "sila" and "mani " are unknown keys).
 *
 * Rings the game shows by a picture of their own (i/ring1.gif and the
 * like) carry no numbers here: the client adds their bonuses itself.
 */
#ifndef NUMIRA_H
#define NUMIRA_H

#include <stdint.h>

#if defined(_WIN32) && !defined(NUMIRA_STATIC)
#if defined(NUMIRA_BUILDING)
#define NUMIRA_API __declspec(dllexport)
#else
#define NUMIRA_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define NUMIRA_API __attribute__((visibility("default")))
#else
#define NUMIRA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

NUMIRA_API int32_t BD1dll(const char* page, const char* key);

#ifdef __cplusplus
}
#endif

#endif /* NUMIRA_H */
