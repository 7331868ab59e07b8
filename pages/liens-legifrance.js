// liens-legifrance.js — identifiant officiel (LEGIARTI) des articles cités en base légale.
// Publie : window.LIENS_LEGIFRANCE, clé « abréviation|numéro » (numéro sans blanc ni point, en capitales).
// Fichier écrit par tools/extraire-legiarti.js ; un article absent garde un lien de recherche.
window.LIENS_LEGIFRANCE = {
  "C. civ.|1240": "LEGIARTI000032041571",
  "C. trav.|L1232-2": "LEGIARTI000006901000",
  "C. trav.|L1232-6": "LEGIARTI000036762096",
  "C. trav.|L1233-11": "LEGIARTI000006901023",
  "C. trav.|L1233-15": "LEGIARTI000032344944",
  "C. trav.|L1233-30": "LEGIARTI000035643899",
  "C. trav.|L1233-39": "LEGIARTI000027566048",
  "C. trav.|L1233-45": "LEGIARTI000029144908",
  "C. trav.|L1233-57-1": "LEGIARTI000027558884",
  "C. trav.|L1233-57-4": "LEGIARTI000035652911",
  "C. trav.|L1233-66": "LEGIARTI000031013988",
  "C. trav.|L1233-67": "LEGIARTI000031014016",
  "C. trav.|L1235-7-1": "LEGIARTI000027560841",
  "C. trav.|L1237-13": "LEGIARTI000019071182",
  "C. trav.|L1237-14": "LEGIARTI000019071180",
  "C. trav.|L1332-2": "LEGIARTI000025560074",
  "C. trav.|L1471-1": "LEGIARTI000036762126",
  "C. trav.|R1454-10": "LEGIARTI000032580372",
  "C. trav.|R1461-1": "LEGIARTI000032580273",
  "CJA|L521-2": "LEGIARTI000006449327",
  "CPC|538": "LEGIARTI000006410858",
  "CPC|908": "LEGIARTI000048869023",
};
