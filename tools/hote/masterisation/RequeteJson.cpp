/*
 * Turns a render request into text and rebuilds it from bytes that may hold anything. Writing
 * appends the fields in a fixed order, with null for an option not asked. Reading goes through
 * stages that each rely on the one before: size and encoding, nesting, the framework's parser, a
 * second scan of the raw text for what that parser lets pass, the key names, then the values. One
 * Lecteur holds the first refusal while later fields are still read, and the caller's request is
 * replaced only when there is none.
 */
#include "hote/fichiers/Octets.h"
#include "hote/masterisation/PlafondCodec.h"
#include "hote/masterisation/Profils.h"
#include "hote/masterisation/Requete.h"

#include "parametres/Definitions.h"
#include "reseau/Messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// The request's JSON form (see Requete.h): one line that enJson writes and lireRequete reads.
namespace hote
{
namespace
{
// The keys, in the order enJson writes them. Each number has the option of render that sets it,
// whose range the reader checks, so that a request holds no value the command line would refuse.
namespace cles
{
// A new key needs its constant, a line in enJson, an entry in lireRequete's list of known keys and
// a read there: written but not listed, it would make the reader refuse enJson's own text.
constexpr const char* module = "module";
constexpr const char* entree = "input";
constexpr const char* sortie = "output";
constexpr const char* rapport = "report";
constexpr const char* image = "image";
constexpr const char* bloc = "blockSize";
constexpr const char* bits = "bits";
constexpr const char* dither = "dither";
constexpr const char* taux = "rate";
constexpr const char* doubleMono = "dualMono";
constexpr const char* sansEtiquettes = "noTags";
constexpr const char* codec = "codec";
constexpr const char* debit = "bitrate";
constexpr const char* cible = "targetLufs";
constexpr const char* gain = "gainDb";
constexpr const char* plafond = "ceilingDbtp";
constexpr const char* automatique = "auto";
constexpr const char* reglages = "settings";
constexpr const char* etiquettesSonie = "loudnessTags";
constexpr const char* regleAlbum = "albumRule";
constexpr const char* sonieAlbum = "albumLufs";
constexpr const char* ligneAlbum = "albumLine";
constexpr const char* profil = "profile";
constexpr const char* codecsApercu = "previewCodecs";
}

/** The option of the render command called `nom`, whose kind and range a request's value keeps to. */
const outils::Option& optionRendu (const outils::Commande& rendu, const char* nom)
{
    for (const auto& o : rendu.options)
        if (juce::String (o.nom) == nom)
            return o;
    // Reached only when a name passed by lireRequete is not in the command's table, which is a
    // programming error and not a bad request. The static empty option keeps the returned
    // reference valid after the assertion.
    jassertfalse;
    static const outils::Option aucune;
    return aucune;
}

/** A JSON string of a path or name: UTF-8 as it is, quotes, backslashes and control characters
    escaped, and a byte that is not UTF-8 (held as U+DC80 to U+DCFF, see Octets.h) as its escape. */
std::string chaine (const juce::String& s)
{
    std::string j = "\"";
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '"' || c == '\\')
            j += { '\\', (char) c };
        else if (c < 0x20 || c == 0x7f || (c >= 0xd800 && c <= 0xdfff))
            j += ("\\u" + juce::String::toHexString ((int) c).paddedLeft ('0', 4)).toStdString();
        else
        {
            // Four bytes hold the longest UTF-8 sequence. No terminator is written, so the append
            // needs the length n.
            char octets[4];
            const auto n = juce::CharPointer_UTF8 (octets).getBytesRequiredFor (c);
            juce::CharPointer_UTF8 (octets).write (c);
            j.append (octets, n);
        }
    }
    return j + "\"";
}

// A default File means no path was asked, and null reads back as the same default File, since
// lireChemin leaves its target alone on null.
std::string chemin (const juce::File& f)
{
    return f == juce::File() ? "null" : chaine (f.getFullPathName());
}

/** What reads the fields of the request's object, the first refusal kept. */
struct Lecteur
{
    // Held by reference: the command table must outlive the reader.
    const outils::Commande& rendu;
    juce::String refus;

    bool echoue (const juce::String& r)
    {
        // Later refusals are dropped, so the message returned depends on the order in which
        // lireRequete reads the fields, not on their order in the text.
        if (refus.isEmpty())
            refus = r;
        return false;
    }

    static juce::String cite (const char* cle) { return juce::String ("\"") + cle + "\""; }

    bool lireChemin (const char* cle, const juce::var& v, juce::File& f)
    {
        // An absent key and a JSON null both arrive as a void value and leave the field at its
        // default. The required paths cannot get here void, as lireRequete has refused them
        // already.
        if (v.isVoid())
            return true;
        if (! v.isString())
            return echoue (cite (cle) + " must be a path, as a string");
        const auto s = v.toString();
        // U+DC80 to U+DCFF are let through because they carry the bytes of a name that is not
        // UTF-8; any other surrogate, such as U+D800, has no byte to turn back into.
        for (auto p = s.getCharPointer(); ! p.isEmpty();)
            if (const auto c = p.getAndAdvance(); c >= 0xd800 && c <= 0xdfff && ! (c >= 0xdc80 && c <= 0xdcff))
                return echoue (cite (cle) + " holds a UTF-16 surrogate, which names no byte");
        // Tested before the File is built, because a relative path would otherwise depend on the
        // directory of the process that reads it.
        if (! s.startsWithChar ('/'))
            return echoue (cite (cle) + " must be a full path, not " + lisible (s).quoted());
        f = juce::File (s);
        return true;
    }

    // Callers skip a void value first, since it would fail the type test here. An empty result
    // means the refusal is already recorded, so they just leave the field at its default.
    std::optional<double> nombre (const char* cle, const juce::var& v, const char* option, bool entier)
    {
        // The parser's own type decides: true is no number, and 24.0 is read as a double, so it is
        // refused where a whole number is needed even though its value is whole.
        const bool nombreJson = v.isInt() || v.isInt64() || v.isDouble();
        if (! nombreJson || (entier && v.isDouble()))
        {
            echoue (cite (cle) + " must be " + (entier ? "a whole number" : "a number"));
            return std::nullopt;
        }
        const double x = v;
        const auto& o = optionRendu (rendu, option);
        // The low bound itself passes only when the option does not exclude it; the high bound is
        // always included. The range is tested for being met and then negated, so a value that
        // compares with nothing fails it.
        if (! std::isfinite (x) || ! ((o.basExclu ? x > o.bas : x >= o.bas) && x <= o.haut))
        {
            echoue (cite (cle) + " needs " + o.quoi + " " + o.plage() + ", not " + juce::String (decimalCourt (x)));
            return std::nullopt;
        }
        return x;
    }

    bool lireDither (const juce::var& v, ModeDither& mode)
    {
        if (v.isVoid())
            return true;
        // The hote:: prefix is needed: inside this struct the plain name finds this member
        // function, not the free one that reads the word.
        const auto lu = v.isString() ? hote::lireDither (v.toString().toStdString()) : std::nullopt;
        if (! lu)
            return echoue (cite (cles::dither) + " must be \"tpdf\", \"shaped\" or \"none\"");
        mode = *lu;
        return true;
    }

    bool lireBooleen (const char* cle, const juce::var& v, bool& b)
    {
        if (v.isVoid())
            return true;
        if (! v.isBool())
            return echoue (cite (cle) + " must be true or false");
        b = v;
        return true;
    }

    bool lireReglages (const juce::var& v, std::vector<Reglage>& reglages)
    {
        if (v.isVoid())
            return true;
        auto* objet = v.getDynamicObject();
        // The value must be an object, as its property names are the parameter IDs.
        if (objet == nullptr || v.isArray())
            return echoue (cite (cles::reglages) + " must be an object of parameter IDs and raw values");
        for (const auto& [nom, valeur] : objet->getProperties())
        {
            const auto id = nom.toString();
            if (definitionParametre (id.toStdString()) == nullptr)
                return echoue ("unknown parameter ID: " + lisible (id));
            const bool nombreJson = valeur.isInt() || valeur.isInt64() || valeur.isDouble();
            const double x = valeur;
            // The bound is the largest float because the value is narrowed to one below: 1e39 is
            // finite as a double but does not fit. The conversion to x runs before the type test,
            // so x means nothing until nombreJson has been checked.
            if (! nombreJson || ! std::isfinite (x) || std::abs (x) > std::numeric_limits<float>::max())
                return echoue ("value of " + id + " must be a finite number");
            poserReglage (reglages, { id, (float) x });
        }
        return true;
    }
};

/** The keys of the outermost object of a valid JSON text, in their order, repeats included (the
    framework's parser keeps the last of two, where a request must not say two things), and
    whether anything but spaces follows it (which the parser leaves unread) or a string is in
    single quotes (which it reads). */
struct Contour
{
    juce::StringArray cles;
    bool suite = false;
};

// Runs only on text the parser has accepted, so it tracks depth without matching each bracket to
// its kind. On {"a": 1} x the depth goes from 1 back to 0 at the brace, the space is ignored and
// the x sets suite.
Contour contour (const juce::String& texte)
{
    Contour c;
    int profondeur = 0;
    bool ferme = false; // the outermost object or array has ended
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto x = p.getAndAdvance();
        if (ferme)
            c.suite = c.suite || ! juce::CharacterFunctions::isWhitespace (x);
        else if (x == '{' || x == '[')
            ++profondeur;
        else if (x == '}' || x == ']')
            ferme = --profondeur == 0;
        else if (x == '\'')
            c.suite = true; // the framework's parser takes strings in single quotes too, which JSON has not
        else if (x == '"')
        {
            // The whole string is consumed here, so brackets, colons and apostrophes inside it
            // never reach the tests above; a path with an apostrophe is not taken for a
            // single-quoted string.
            juce::String s;
            juce::juce_wchar y = 0;
            while (! p.isEmpty() && (y = p.getAndAdvance()) != '"')
            {
                s << y;
                // The character after a backslash is copied without being examined, so an escaped
                // quote does not end the string.
                if (y == '\\' && ! p.isEmpty())
                    s << p.getAndAdvance();
            }
            // y starts at 0 and keeps the last character examined, so anything but a quote here
            // means the text ran out first.
            if (y != '"')
            {
                c.suite = true; // a string without its end: the parser was given something else
                break;
            }
            // Looks ahead on a copy, leaving p just after the string. A colon next marks a key,
            // and depth 1 keeps the request's own: parameter IDs under the settings are at depth 2
            // and are not collected.
            auto q = p;
            while (juce::CharacterFunctions::isWhitespace (*q))
                ++q;
            if (profondeur == 1 && *q == ':')
                c.cles.add (s);
        }
    }
    return c;
}
}

juce::String enJson (const Requete& r)
{
    const auto cle = [] (const char* nom) { return std::string ("\"") + nom + "\": "; };
    // Calls ecrire only on a value that is present, so the lambdas below can use it without
    // testing.
    const auto ou = [] (const auto& x, auto ecrire) { return x ? ecrire (*x) : std::string ("null"); };
    std::string j = "{";
    j += cle (cles::module) + chemin (r.module);
    j += ", " + cle (cles::entree) + chemin (r.entree);
    j += ", " + cle (cles::sortie) + chemin (r.sortie);
    j += ", " + cle (cles::rapport) + chemin (r.rapport);
    j += ", " + cle (cles::image) + chemin (r.image);
    j += ", " + cle (cles::bloc) + std::to_string (r.tailleBloc);
    j += ", " + cle (cles::bits) + ou (r.bits, [] (int b) { return std::to_string (b); });
    j += ", " + cle (cles::dither) + chaine (nomDither (r.dither));
    j += ", " + cle (cles::taux) + ou (r.taux, [] (int t) { return std::to_string (t); });
    j += ", " + cle (cles::doubleMono) + (r.doubleMono ? "true" : "false");
    j += ", " + cle (cles::sansEtiquettes) + (r.sansEtiquettes ? "true" : "false");
    // An empty codec or bit rate has to be written as null, because lireRequete refuses an empty
    // string for either.
    j += ", " + cle (cles::codec) + (r.codec.isEmpty() ? std::string ("null") : chaine (r.codec.toStdString()));
    j += ", " + cle (cles::debit) + (r.debit.isEmpty() ? std::string ("null") : chaine (r.debit.toStdString()));
    // Only the target's level is written. The reader takes the target's ceiling from the request's
    // own ceiling key, so the two must agree for a request to read back equal.
    j += ", " + cle (cles::cible) + ou (r.visee, [] (const auto& v) { return decimalCourt (v.cible); });
    j += ", " + cle (cles::gain) + ou (r.gain, [] (double g) { return decimalCourt (g); });
    j += ", " + cle (cles::plafond) + decimalCourt (r.plafond);
    j += ", " + cle (cles::automatique) + (r.automatique ? "true" : "false");
    j += ", " + cle (cles::reglages) + "{";
    for (size_t i = 0; i < r.reglages.size(); ++i)
        j += (i > 0 ? ", " : "") + chaine (r.reglages[i].id) + ": " + decimalCourt (r.reglages[i].brut);
    j += "}";
    j += ", " + cle (cles::etiquettesSonie) + ou (r.etiquettesSonie, [] (SchemaSonie s) { return chaine (nomSchema (s)); });
    // These three keys come from one optional, so they are all null or all set, which is what the
    // reader requires.
    j += ", " + cle (cles::regleAlbum) + ou (r.album, [] (const AlbumDecide& a) { return chaine (nomRegleAlbum (a.regle)); });
    j += ", " + cle (cles::sonieAlbum) + ou (r.album, [] (const AlbumDecide& a) { return decimalCourt (a.sonie); });
    j += ", " + cle (cles::ligneAlbum) + ou (r.album, [] (const AlbumDecide& a) { return chaine (a.ligne); });
    j += ", " + cle (cles::profil) + (r.profil.isEmpty() ? std::string ("null") : chaine (r.profil.toStdString()));
    j += ", " + cle (cles::codecsApercu) + "[";
    for (int i = 0; i < r.codecsApercu.size(); ++i)
        j += (i > 0 ? ", " : "") + chaine (r.codecsApercu[i]);
    j += "]}";
    return juce::String::fromUTF8 (j.data(), (int) j.size());
}

juce::Result lireRequete (const juce::MemoryBlock& octets, const outils::Commande& rendu, Requete& requete)
{
    const auto* texte = static_cast<const char*> (octets.getData());
    const auto taille = octets.getSize();
    if (taille > tailleMaxRequete)
        return juce::Result::fail ("not a request: over " + juce::String ((int) (tailleMaxRequete >> 10)) + " KiB");
    // A zero byte is looked for separately because a string stops at it, which would hide whatever
    // follows. The size limit above also means the length fits the int casts.
    if (std::find (texte, texte + taille, '\0') != texte + taille || ! juce::CharPointer_UTF8::isValidString (texte, (int) taille))
        return juce::Result::fail ("not a request: not UTF-8 text");
    // The framework's parser recurses on nesting and overflows on long numbers: such a text is
    // refused before it reaches it.
    if (! mirelda::reseau::texteAcceptable (texte, taille))
        return juce::Result::fail ("not a request: nested too deep or a number too long");
    const auto json = juce::String::fromUTF8 (texte, (int) taille);
    juce::var v;
    // Only the first line of the parser's message is kept, so that the refusal stays on one line.
    if (auto r = juce::JSON::parse (json, v); r.failed())
        return juce::Result::fail ("not a request: " + r.getErrorMessage().upToFirstOccurrenceOf ("\n", false, false));
    auto* objet = v.getDynamicObject();
    if (objet == nullptr || v.isArray())
        return juce::Result::fail ("not a request: not a JSON object");

    // The local cles hides the namespace only where the name stands alone; before a :: the lookup
    // still finds the namespace, so cles::module below means the constant.
    const auto [cles, suite] = contour (json);
    if (suite)
        return juce::Result::fail ("not a request: not JSON after all, or more text after its object");
    // Each key is searched for among those after it, case counting: for module, input, module, the
    // search from index 1 finds index 2 and refuses.
    for (int i = 0; i < cles.size(); ++i)
        if (cles.indexOf (cles[i], false, i + 1) >= 0)
            return juce::Result::fail ("\"" + lisible (cles[i]) + "\" is given twice");
    // A misspelt key is refused instead of ignored, as its option would otherwise silently keep
    // its default.
    for (const auto& [nom, _] : objet->getProperties())
        if (! juce::StringArray { cles::module, cles::entree, cles::sortie, cles::rapport, cles::image, cles::bloc, cles::bits, cles::dither,
                                  cles::codec, cles::debit, cles::taux, cles::doubleMono, cles::sansEtiquettes,
                                  cles::cible, cles::gain, cles::plafond, cles::automatique, cles::reglages,
                                  cles::etiquettesSonie, cles::regleAlbum, cles::sonieAlbum, cles::ligneAlbum,
                                  cles::profil, cles::codecsApercu }
                  .contains (nom.toString()))
            return juce::Result::fail ("unknown key \"" + lisible (nom.toString()) + "\"");
    // A required key given as null counts as missing.
    for (const char* requise : { cles::module, cles::entree, cles::sortie })
        if (objet->getProperty (requise).isVoid())
            return juce::Result::fail (juce::String ("missing \"") + requise + "\"");

    // Filled apart from the caller's request, so a refusal leaves that one untouched.
    Requete r;
    Lecteur l { rendu, {} };
    const auto champ = [&] (const char* cle) { return objet->getProperty (cle); };
    l.lireChemin (cles::module, champ (cles::module), r.module);
    l.lireChemin (cles::entree, champ (cles::entree), r.entree);
    l.lireChemin (cles::sortie, champ (cles::sortie), r.sortie);
    l.lireChemin (cles::rapport, champ (cles::rapport), r.rapport);
    l.lireChemin (cles::image, champ (cles::image), r.image);
    if (! champ (cles::bloc).isVoid())
        if (const auto n = l.nombre (cles::bloc, champ (cles::bloc), "block", true))
            r.tailleBloc = (int) *n;
    if (! champ (cles::bits).isVoid())
        if (const auto n = l.nombre (cles::bits, champ (cles::bits), "bits", true))
            r.bits = (int) *n;
    // Read before the target, whose Visee copies r.plafond: with a ceiling of -2 and a target of
    // -14, the target carries -2. Read the other way round, it would carry the default of -1.
    if (! champ (cles::plafond).isVoid())
        if (const auto n = l.nombre (cles::plafond, champ (cles::plafond), "ceiling", false))
            r.plafond = *n;
    if (! champ (cles::cible).isVoid())
        if (const auto n = l.nombre (cles::cible, champ (cles::cible), "target", false))
            r.visee = mirelda::autoreglage::Visee { *n, r.plafond, true };
    if (! champ (cles::gain).isVoid())
        if (const auto n = l.nombre (cles::gain, champ (cles::gain), "gain", false))
            r.gain = *n;
    l.lireDither (champ (cles::dither), r.dither);
    if (! champ (cles::taux).isVoid())
        if (const auto n = l.nombre (cles::taux, champ (cles::taux), "rate", true))
            r.taux = (int) *n;
    l.lireBooleen (cles::doubleMono, champ (cles::doubleMono), r.doubleMono);
    l.lireBooleen (cles::sansEtiquettes, champ (cles::sansEtiquettes), r.sansEtiquettes);
    // The codec and bit rate are checked against the output's container where it is written.
    for (auto [cle, texte] : { std::pair { cles::codec, &r.codec }, std::pair { cles::debit, &r.debit } })
        if (const auto v = champ (cle); ! v.isVoid())
        {
            // An absent option is null, so an empty string is refused rather than taken as a
            // second way to say it.
            if (! v.isString() || v.toString().isEmpty())
                l.echoue (juce::String ("\"") + cle + "\" must be a word");
            else
                *texte = v.toString();
        }
    l.lireBooleen (cles::automatique, champ (cles::automatique), r.automatique);
    l.lireReglages (champ (cles::reglages), r.reglages);
    if (const auto v = champ (cles::etiquettesSonie); ! v.isVoid())
    {
        if (const auto s = v.isString() ? lireSchema (v.toString()) : std::nullopt)
            r.etiquettesSonie = s;
        else
            l.echoue (juce::String ("\"") + cles::etiquettesSonie + "\" must be \"replaygain\" or \"r128\"");
    }
    // An album's figures come together, or not at all.
    const auto regle = champ (cles::regleAlbum), sonie = champ (cles::sonieAlbum), ligne = champ (cles::ligneAlbum);
    // One key of the three is enough to require them all: with albumRule alone, the rule is read,
    // then the void loudness is refused. The loudness has no option of the render command behind
    // it, so its bound of 1000 either way is set here.
    if (! regle.isVoid() || ! sonie.isVoid() || ! ligne.isVoid())
    {
        const auto lue = regle.isString() ? lireRegleAlbum (regle.toString()) : std::nullopt;
        const bool nombre = sonie.isInt() || sonie.isInt64() || sonie.isDouble();
        if (! lue)
            l.echoue (juce::String ("\"") + cles::regleAlbum + "\" must be \"integrated\" or \"loudest\", with the album's other keys");
        else if (! nombre || ! std::isfinite ((double) sonie) || std::abs ((double) sonie) > 1000.0)
            l.echoue (juce::String ("\"") + cles::sonieAlbum + "\" must be a loudness in LUFS, with the album's other keys");
        else if (! ligne.isString())
            l.echoue (juce::String ("\"") + cles::ligneAlbum + "\" must be a line of text, with the album's other keys");
        else
            r.album = AlbumDecide { *lue, (double) sonie, ligne.toString() };
    }
    if (const auto v = champ (cles::profil); ! v.isVoid())
    {
        // The table's own name is stored, not the text given: "streaming" finds the spotify row
        // and is kept as "spotify", so both spellings give equal requests.
        if (! v.isString() || trouverProfil (v.toString()) == nullptr)
            l.echoue (juce::String ("\"") + cles::profil + "\" must be one of " + nomsDesProfils().joinIntoString (", "));
        else
            r.profil = trouverProfil (v.toString())->nom;
    }
    if (const auto v = champ (cles::codecsApercu); ! v.isVoid())
    {
        if (! v.isArray())
            l.echoue (juce::String ("\"") + cles::codecsApercu + "\" must be an array of codecs, as --preview-codec takes them");
        else
            for (const auto& c : *v.getArray())
            {
                // Parsed only to check it: lu is dropped and the text itself is kept, in the order
                // given, which is what enJson writes back.
                CodecApercu lu;
                if (! c.isString())
                    l.echoue (juce::String ("\"") + cles::codecsApercu + "\" must be an array of codecs, as --preview-codec takes them");
                else if (auto e = lireCodecApercu (c.toString(), lu); e.failed())
                    l.echoue (e.getErrorMessage());
                else
                    r.codecsApercu.add (c.toString());
            }
    }
    // Checked once after the last field; a value refused above left a default in r, which must not
    // get out.
    if (l.refus.isNotEmpty())
        return juce::Result::fail (l.refus);
    requete = std::move (r);
    return juce::Result::ok();
}

juce::Result lireRequete (const juce::File& fichier, const outils::Commande& rendu, Requete& requete)
{
    const auto nom = lisible (fichier.getFullPathName());
    juce::FileInputStream flux (fichier);
    if (! flux.openedOk())
        return juce::Result::fail ("cannot read " + nom + ": " + flux.getStatus().getErrorMessage());
    juce::MemoryBlock octets;
    // One byte past the limit is enough to tell a file too long.
    flux.readIntoMemoryBlock (octets, (ssize_t) tailleMaxRequete + 1);
    // A file over the limit arrives as 1048577 bytes, one more than the size test allows, and is
    // refused there. The name is added here because the other overload never knows it.
    if (auto r = lireRequete (octets, rendu, requete); r.failed())
        return juce::Result::fail (nom + ": " + r.getErrorMessage());
    return juce::Result::ok();
}
}
