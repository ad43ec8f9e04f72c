#!/usr/bin/python3
"""Traces the word-mark "ORVANE" from a free font's capitals and prints
source/editor/CheminNom.cpp: the outline as SVG path data for juce::Drawable::parseSVGPath.

The path is in font units scaled to the logo's box, y growing down: the six letters span
y -816 .. 0 and x 39 .. 3421, and a plain rule under them spans x 39 .. 3421, y 85 .. 165. The
letters keep the font's proportions (one scale for x and y) and its advances and kerning; the
width is met by extra tracking, shared evenly between the five gaps. Coordinates are integers and
only absolute M, L, Q and Z commands are written, so every point, control points included, stays
inside the box and juce::Path::getBounds gives it exactly.

Debian packages: python3-fonttools, and the font's package: fonts-bebas-neue (the default face) or
fonts-dejavu-core (--police dejavu). Neither is needed to build the plug-in.

    /usr/bin/python3 tools/nom/tracer_nom.py > source/editor/CheminNom.cpp
    /usr/bin/python3 tools/nom/tracer_nom.py --verifier      # checks the committed file
    /usr/bin/python3 tools/nom/tracer_nom.py --svg /tmp/nom.svg  # preview for rsvg-convert

Why Bebas Neue by default: the box is 4.14 letter-heights wide for six capitals. A condensed
face fills it with a little air between the letters; a regular-width face such as DejaVu Sans
Bold is 5.9 letter-heights wide set solid, so it only fits squeezed (--police dejavu narrows its
letters to two thirds of their width, which thins the stems against the bars).
"""

import argparse
import math
import os
import re
import sys

MOT = "ORVANE"
GAUCHE, DROITE = 39, 3421          # x extent of the letters and of the rule
HAUT, LIGNE_DE_BASE = -816, 0      # y extent of the letters
FILET_HAUT, FILET_BAS = 85, 165    # the rule under the letters

POLICES = {
    "bebas": {
        "fichier": "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
        "paquet": "fonts-bebas-neue",
        "licence": (
            "The letters are traced from {nom}, {version} ({copyright}; Debian package "
            "{paquet}), released under the SIL Open Font License 1.1. The OFL lets the font be "
            "used, modified and bundled with any software, and its terms bind only the font "
            "software, not artwork drawn with the font's outlines such as this word-mark."
        ),
        "tracking_seul": True,
    },
    "dejavu": {
        "fichier": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "paquet": "fonts-dejavu-core",
        "licence": (
            "The letters are traced from {nom}, {version} (Debian package {paquet}). DejaVu "
            "fonts are derived from Bitstream Vera, whose licence lets anyone modify the font "
            "and use outlines derived from it; DejaVu's own changes are in the public domain. "
            "Only a modified font would have to drop the Bitstream and Vera names."
        ),
        # Too wide for the box at this height: narrowed so that the gaps get this much tracking.
        "tracking_seul": False,
        "tracking_voulu": 40.0,
    },
}


def arrondi(v):
    return int(math.floor(v + 0.5))


# --- reading the font ------------------------------------------------------------------------

def approches(police, noms):
    """Kerning of each neighbouring pair, from GPOS 'kern' pair lookups, else the 'kern' table."""
    resultat = [0] * (len(noms) - 1)
    trouve = False
    if "GPOS" in police and police["GPOS"].table.FeatureList is not None:
        gpos = police["GPOS"].table
        index = set()
        for fr in gpos.FeatureList.FeatureRecord:
            if fr.FeatureTag == "kern":
                index.update(fr.Feature.LookupListIndex)
        for li in sorted(index):
            lookup = gpos.LookupList.Lookup[li]
            for i, (a, b) in enumerate(zip(noms, noms[1:])):
                for st in lookup.SubTable:
                    if lookup.LookupType == 9:
                        st = st.ExtSubTable
                    if st.LookupType != 2 or a not in st.Coverage.glyphs:
                        continue
                    valeur = None
                    if st.Format == 1:
                        paires = st.PairSet[st.Coverage.glyphs.index(a)].PairValueRecord
                        for p in paires:
                            if p.SecondGlyph == b:
                                valeur = p.Value1
                                break
                        if valeur is None:
                            continue
                    else:
                        c1 = st.ClassDef1.classDefs.get(a, 0)
                        c2 = st.ClassDef2.classDefs.get(b, 0)
                        valeur = st.Class1Record[c1].Class2Record[c2].Value1
                    if valeur is not None:
                        resultat[i] += getattr(valeur, "XAdvance", 0) or 0
                        trouve = True
                    break  # only the first subtable that covers the pair applies
    if not trouve and "kern" in police:
        for table in police["kern"].kernTables:
            for i, paire in enumerate(zip(noms, noms[1:])):
                resultat[i] += table.kernTable.get(paire, 0)
    return resultat


def contours_quadratiques(police, ensemble, nom):
    """The glyph as closed contours of ("L", p) and ("Q", c, p) segments, in font units.

    BasePen splits TrueType's runs of off-curve points at their implied on-curve midpoints, so
    each Q has exactly one control point; a CFF font's cubics go through cu2qu first."""
    from fontTools.pens.basePen import BasePen

    class Collecteur(BasePen):
        def __init__(self):
            super().__init__(None)
            self.contours = []

        def _moveTo(self, p):
            self.contours.append([tuple(p)])

        def _lineTo(self, p):
            self.contours[-1].append(("L", tuple(p)))

        def _qCurveToOne(self, c, p):
            self.contours[-1].append(("Q", tuple(c), tuple(p)))

        def _curveToOne(self, c1, c2, p):
            raise ValueError("cubic segment left after conversion")

        def _closePath(self):
            pass

        def _endPath(self):
            raise ValueError("open contour in glyph " + nom)

    collecteur = Collecteur()
    stylo = collecteur
    if "CFF " in police or "CFF2" in police:
        from fontTools.pens.cu2quPen import Cu2QuPen
        stylo = Cu2QuPen(collecteur, police["head"].unitsPerEm / 2000.0)
    ensemble[nom].draw(stylo)
    return collecteur.contours


def points(contour):
    yield contour[0]
    for seg in contour[1:]:
        yield from seg[1:]


def tracer(cle):
    from fontTools.ttLib import TTFont

    choix = POLICES[cle]
    police = TTFont(choix["fichier"])
    ensemble = police.getGlyphSet()
    cmap = police.getBestCmap()
    noms = [cmap[ord(c)] for c in MOT]
    avances = [ensemble[n].width for n in noms]
    kerning = approches(police, noms)
    glyphes = [contours_quadratiques(police, ensemble, n) for n in noms]

    # Bounds of the quadratic outlines, control points included.
    def bornes(contours):
        pts = [p for c in contours for p in points(c)]
        return (min(p[0] for p in pts), min(p[1] for p in pts),
                max(p[0] for p in pts), max(p[1] for p in pts))

    b = [bornes(g) for g in glyphes]
    y_bas = min(x[1] for x in b)
    y_haut = max(x[3] for x in b)
    echelle = (LIGNE_DE_BASE - HAUT) / (y_haut - y_bas)

    # Set solid, the word runs from the first letter's left edge to the last one's right edge.
    largeur = sum(avances[:-1]) + sum(kerning) + b[-1][2] - b[0][0]
    if choix["tracking_seul"]:
        echelle_x = echelle
        tracking = ((DROITE - GAUCHE) - largeur * echelle_x) / (len(MOT) - 1)
    else:
        tracking = choix["tracking_voulu"]
        echelle_x = ((DROITE - GAUCHE) - tracking * (len(MOT) - 1)) / largeur
    if tracking < 0:
        raise SystemExit("the letters would overlap: tracking %.1f" % tracking)

    # Each letter moves by a whole number of units so that all of its points round alike.
    origines = []
    x = GAUCHE - b[0][0] * echelle_x
    for i in range(len(MOT)):
        origines.append(x)
        if i < len(MOT) - 1:
            x += (avances[i] + kerning[i]) * echelle_x + tracking
    decalages = [arrondi(o) for o in origines]
    decalages[0] = GAUCHE - arrondi(b[0][0] * echelle_x)
    decalages[-1] = DROITE - arrondi(b[-1][2] * echelle_x)

    commandes = []
    for g, dx in zip(glyphes, decalages):
        def t(p):
            return (dx + arrondi(p[0] * echelle_x),
                    LIGNE_DE_BASE + arrondi((y_bas - p[1]) * echelle))

        for contour in g:
            depart = t(contour[0])
            sortie = [("M", depart)]
            courant = depart
            for seg in contour[1:]:
                if seg[0] == "L":
                    p = t(seg[1])
                    if p != courant:
                        sortie.append(("L", p))
                    courant = p
                else:
                    c, p = t(seg[1]), t(seg[2])
                    if p == courant and c == courant:
                        continue
                    if c == courant or c == p:
                        sortie.append(("L", p))
                    else:
                        sortie.append(("Q", c, p))
                    courant = p
            # Z closes back to the start: a last straight segment onto it says nothing more.
            if len(sortie) > 1 and sortie[-1][0] == "L" and sortie[-1][1] == depart:
                sortie.pop()
            if len(sortie) > 2:
                commandes.extend(sortie)
                commandes.append(("Z",))

    commandes += [("M", (GAUCHE, FILET_HAUT)), ("L", (DROITE, FILET_HAUT)),
                  ("L", (DROITE, FILET_BAS)), ("L", (GAUCHE, FILET_BAS)), ("Z",)]

    nommage = police["name"]
    infos = {
        "nom": nommage.getDebugName(4),
        "version": nommage.getDebugName(5),
        "copyright": (nommage.getDebugName(0) or "").replace(" All rights reserved.", "")
                                                    .rstrip("."),
        "paquet": choix["paquet"],
    }
    details = {"echelle": echelle, "echelle_x": echelle_x, "tracking": tracking,
               "kerning": kerning, "decalages": decalages}
    return commandes, infos, choix["licence"].format(**infos), details


def texte_chemin(commandes):
    jetons = []
    for c in commandes:
        jetons.append(c[0] + " ".join("%d %d" % p for p in c[1:]))
    return jetons


# --- the C++ source --------------------------------------------------------------------------

def envelopper(texte, largeur=100):
    """A comment paragraph in "// " lines of at most largeur characters."""
    lignes, ligne = [], ""
    for mot in texte.split():
        if ligne and len("// " + ligne + " " + mot) > largeur:
            lignes.append("// " + ligne)
            ligne = ""
        ligne += (" " if ligne else "") + mot
    lignes.append("// " + ligne)
    return lignes


def source_cpp(commandes, licence, details):
    jetons = texte_chemin(commandes)
    lignes = [
        "// Generated by tools/nom/tracer_nom.py: run it again rather than editing the path.",
        "//",
    ]
    lignes += envelopper(licence)
    lignes += [
        "//",
    ]
    resserre = ""
    if abs(details["echelle_x"] - details["echelle"]) > 1e-9:
        resserre = (" The letters are narrowed to %d %% of the font's width to fit the box."
                    % arrondi(100 * details["echelle_x"] / details["echelle"]))
    lignes += envelopper(
        "The word-mark ORVANE in font units scaled to the logo's box, y growing down: letters "
        "from y -816 to 0 and x 39 to 3421, a rule from y 85 to 165 under them. Only absolute "
        "M, L, Q and Z commands, with every command letter written out: JUCE's parser reads "
        "bare coordinates after M as relative line segments." + resserre)
    lignes += ["", '#include "editor/Logo.h"', "", "const char* const donneesCheminNom ="]

    # Adjacent literals, each line at most 100 characters; the spaces that separate the
    # commands stay inside the literals.
    morceaux, courant = [], ""
    for i, j in enumerate(jetons):
        piece = j + (" " if i < len(jetons) - 1 else "")
        if courant and len('    "' + courant + piece + '";') > 100:
            morceaux.append(courant)
            courant = ""
        courant += piece
    morceaux.append(courant)
    for i, m in enumerate(morceaux):
        lignes.append('    "' + m + '"' + (";" if i == len(morceaux) - 1 else ""))
    return "\n".join(lignes) + "\n"


def source_svg(commandes):
    d = " ".join(texte_chemin(commandes))
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%d %d %d %d">\n'
            '<rect x="%d" y="%d" width="%d" height="%d" fill="#ffffff"/>\n'
            '<path fill="#1a1a1a" d="%s"/>\n</svg>\n'
            % (GAUCHE - 20, HAUT - 20, DROITE - GAUCHE + 40, FILET_BAS - HAUT + 40,
               GAUCHE - 20, HAUT - 20, DROITE - GAUCHE + 40, FILET_BAS - HAUT + 40, d))


# --- checking the committed file -------------------------------------------------------------

def verifier(chemin_cpp):
    """Reads the path back out of the C++ file, on its own parser, and checks its bounds."""
    with open(chemin_cpp, encoding="utf-8") as f:
        source = f.read()
    debut = source.index("donneesCheminNom =")
    fin = source.index(";", debut)
    d = "".join(re.findall(r'"([^"]*)"', source[debut:fin]))
    assert all(len(l) <= 100 for l in source.splitlines()), "line longer than 100 characters"

    motif = r"[A-Za-z]|-?\d+(?:\.\d+)?"
    assert re.sub(motif, "", d).strip() == "", "stray characters in the path"
    jetons = re.findall(motif, d)
    lettres = [j for j in jetons if j.isalpha()]
    assert set(lettres) <= set("MLQZ"), "unexpected commands: %s" % (set(lettres) - set("MLQZ"))
    arite = {"M": 2, "L": 2, "Q": 4, "Z": 0}

    xs, ys, sous_chemins, i = [], [], 0, 0
    ferme = True
    while i < len(jetons):
        c = jetons[i]
        assert c.isalpha(), "coordinate without its command at token %d" % i
        n = arite[c]
        valeurs = [float(v) for v in jetons[i + 1:i + 1 + n]]
        assert len(valeurs) == n and all(not v.isalpha() for v in jetons[i + 1:i + 1 + n])
        i += 1 + n
        if c == "M":
            assert ferme, "sub-path left open"
            sous_chemins += 1
            ferme = False
        elif c == "Z":
            ferme = True
        else:
            assert not ferme, "segment outside a sub-path"
        xs += valeurs[0::2]
        ys += valeurs[1::2]
    assert ferme, "last sub-path left open"

    boite = (min(xs), min(ys), max(xs), max(ys))
    attendu = (GAUCHE, HAUT, DROITE, FILET_BAS)
    assert boite == attendu, "bounds %s, expected %s" % (boite, attendu)
    lettres_seules = max(y for y in ys if y < FILET_HAUT)
    assert lettres_seules == LIGNE_DE_BASE, "letters end at y %s" % lettres_seules
    print("%s: bounds with control points x %g .. %g, y %g .. %g; letters down to y %g; "
          "%d sub-paths, %d commands" % (chemin_cpp, boite[0], boite[2], boite[1], boite[3],
                                         lettres_seules, sous_chemins, len(lettres)))
    return sous_chemins


def main():
    racine = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--police", choices=sorted(POLICES), default="bebas")
    ap.add_argument("--verifier", nargs="?", const=os.path.join(racine, "source", "editor",
                                                                "CheminNom.cpp"),
                    metavar="FICHIER_CPP", help="check a generated file instead of printing one")
    ap.add_argument("--svg", metavar="FICHIER", help="also write a preview SVG")
    ap.add_argument("--details", action="store_true", help="print scale and spacing to stderr")
    args = ap.parse_args()

    if args.verifier:
        verifier(args.verifier)
        return
    commandes, infos, licence, details = tracer(args.police)
    if args.details:
        print(infos, details, file=sys.stderr)
    if args.svg:
        with open(args.svg, "w", encoding="utf-8") as f:
            f.write(source_svg(commandes))
    sys.stdout.write(source_cpp(commandes, licence, details))


if __name__ == "__main__":
    main()
