// The library's catalogue rows: which codes the program knows, in catalogue order, and which of them
// have official texts in @socialgouv/legi-data. Names and ids of the others come from that package's
// own index; their texts are never written here.
'use strict';

// Shipped codes, in the library's column order. `texte` names the legi-data file when the package
// holds the code's text; the others are known but carried by no pack.
const LIVRES = [
  { ref: 'CIV', id: 'LEGITEXT000006070721', abrev: 'C. civ.', matiere: 'Droit civil' },
  { ref: 'CPC', id: 'LEGITEXT000006070716', abrev: 'CPC', matiere: 'Procédure civile' },
  { ref: 'PEN', id: 'LEGITEXT000006070719', abrev: 'C. pén.', matiere: 'Droit pénal' },
  { ref: 'CPP', id: 'LEGITEXT000006071154', abrev: 'CPP', matiere: 'Procédure pénale' },
  { ref: 'COM', id: 'LEGITEXT000005634379', abrev: 'C. com.', matiere: 'Droit commercial' },
  { ref: 'TRAV', id: 'LEGITEXT000006072050', abrev: 'C. trav.', matiere: 'Droit du travail', texte: true },
  { ref: 'CONSO', id: 'LEGITEXT000006069565', abrev: 'C. consom.', matiere: 'Droit de la consommation' },
  { ref: 'CJA', id: 'LEGITEXT000006070933', abrev: 'CJA', matiere: 'Contentieux administratif' },
  { ref: 'CPCE', id: 'LEGITEXT000025024948', abrev: 'CPCE', matiere: 'Voies d\u2019exécution' },
  { ref: 'COJ', id: 'LEGITEXT000006071164', abrev: 'COJ', matiere: 'Organisation judiciaire' },
  { ref: 'CRPA', id: 'LEGITEXT000031366350', abrev: 'CRPA', matiere: 'Droit administratif', texte: true },
  { ref: 'CPI', id: 'LEGITEXT000006069414', abrev: 'CPI', matiere: 'Propriété intellectuelle' },
  { ref: 'ASSUR', id: 'LEGITEXT000006073984', abrev: 'C. assur.', matiere: 'Droit des assurances' },
  { ref: 'CMF', id: 'LEGITEXT000006072026', abrev: 'CMF', matiere: 'Droit bancaire et financier' },
  { ref: 'CGCT', id: 'LEGITEXT000006070633', abrev: 'CGCT', matiere: 'Collectivités territoriales' },
  { ref: 'CSS', id: 'LEGITEXT000006073189', abrev: 'CSS', matiere: 'Droit de la sécurité sociale', texte: true },
  { ref: 'CGI', id: 'LEGITEXT000006069577', abrev: 'CGI', matiere: 'Droit fiscal' },
  { ref: 'LPF', id: 'LEGITEXT000006069583', abrev: 'LPF', matiere: 'Procédure fiscale' },
  { ref: 'CCP', id: 'LEGITEXT000037701019', nom: 'Code de la commande publique', abrev: 'CCP',
    matiere: 'Commande publique' },
  { ref: 'CG3P', id: 'LEGITEXT000006070299', abrev: 'CG3P', matiere: 'Domaine public' },
];

// Other known codes: offered for download from the repository; sorted by article count at generation.
const AUTRES = [
  { ref: 'RUR', id: 'LEGITEXT000022197698', abrev: 'C. rur.', matiere: 'Droit rural', texte: true },
  { ref: 'CSP', id: 'LEGITEXT000006072665', abrev: 'CSP', matiere: 'Droit de la santé' },
  { ref: 'CESEDA', id: 'LEGITEXT000006070158', abrev: 'CESEDA', matiere: 'Droit des étrangers' },
  { ref: 'URB', id: 'LEGITEXT000006074075', abrev: 'C. urb.', matiere: 'Droit de l\u2019urbanisme' },
  { ref: 'CCH', id: 'LEGITEXT000006074096', abrev: 'CCH', matiere: 'Droit de la construction' },
  { ref: 'EXPR', id: 'LEGITEXT000006074224', abrev: 'C. expr.', matiere: 'Expropriation' },
];

module.exports = { LIVRES, AUTRES };
