// Contrôle de la table des procédures de Dodevozez : chaque invariant, et chaque compte fixé
// affiché à côté de celui de la table. Usage : node tools/valider-procedures.js
// Exporte valider(contexte) pour les tests ; le contexte est celui de tests/js/charger.js.
'use strict';
const vm = require('vm');

// Squelette arrêté : les identifiants de procédures et d'étapes ne changent jamais
// (les dossiers enregistrés y renvoient).
const JURIDICTIONS_PROCEDURES = [
  ['Tribunal judiciaire', ['surendettement', 'jaf', 'tutelle', 'vente-immo', 'impayes-loyers', 'assig-tj', 'exequatur', 'copro', 'divorce-cont', 'dcm', 'expertise', 'ipayer', 'requete-493', 'accelere-fond', 'refere-tj', 'refere-145', 'refere-provision', 'medical', 'voies-extra', 'opposition-defaut', 'peremption-instance', 'divorce-consentement']],
  ['Juge de l\'exécution', ['saisie-attrib', 'expulsion', 'appel-jex', 'saisie-conservatoire', 'saisie-immo', 'saisie-vente']],
  ['Cour d\'appel', ['appel-sign', 'refere-premier-president', 'appel-bref', 'appel-da', 'appel-sans-rep', 'defere-cme', 'rectif', 'concurrence', 'appel-pratiques-restrictives', 'appel-jour-fixe']],
  ['Cour de cassation', ['cassation-civ']],
  ['Conseil de prud\'hommes', ['faute-inexcusable', 'secu', 'inaptitude', 'cse-elections', 'licenciement-eco', 'licenciement-proc', 'prise-acte', 'refere-prudhomal', 'rupture-conv', 'discipline', 'solde', 'prudhommes', 'licenciement', 'pse']],
  ['Tribunal de commerce', ['conciliation', 'cdp', 'insuffisance', 'lj-simplifiee', 'observation', 'plan-cession', 'bodacc', 'recours-pc', 'verif-passif', 'honoraires', 'fonds-commerce', 'assig-tcom', 'refere-com', 'rupture-brutale', 'concurrence-deloyale', 'prive-antitrust', 'clause-non-concurrence', 'secret-affaires', 'produits-defectueux', 'refere-heure', 'appel-pc', 'plan-redressement', 'sauvegarde-acceleree', 'nullites-periode-suspecte']],
  ['Droit des sociétés', ['resp-dirigeant', 'comptes', 'ag-sa', 'agrement', 'nullite-soc', 'pe-cession', 'pe-gap', 'pe-pacte', 'pe-fusion', 'pe-capital', 'perte-moitie', 'dividendes', 'conventions-reglementees', 'reduction-capital', 'agrement-sa', 'aga', 'tup', 'dissolution-liquidation', 'alerte-cac', 'expertise-gestion', 'squeeze-out']],
  ['Arbitrage', ['arb-interne', 'arb-annulation', 'arb-international', 'arb-exequatur', 'arb-cci', 'arb-incompetence', 'mediation-conv', 'arb-juge-appui', 'arb-sentence-rectif', 'arb-appel-sentence', 'arb-tierce-opposition', 'arb-revision', 'arb-etrangere', 'arb-mesures-provisoires', 'arb-cci-2026', 'arb-cci-urgence', 'arb-cci-accelere', 'arb-cci-tres-accelere', 'arb-lcia', 'arb-cirdi', 'arb-tas', 'mediation-judiciaire']],
  ['Tribunal administratif', ['fiscal', 'rejet-implicite', 'expropriation', 'marches', 'oqtf30', 'urba', 'rep', 'refere-mesures', 'precontractuel', 'refere-lib', 'refere-susp', 'retrait-acte', 'controle-fiscal', 'urssaf', 'oqtf-assignation-detention', 'oqtf-retention']],
  ['Cour administrative d\'appel', ['appel-caa']],
  ['Conseil d\'État', ['ce']],
  ['Procédure pénale', ['penal-voies-recours', 'penal-prescription', 'plainte-constitution-pc']],
  ['Autorités et régulateurs', ['rgpd', 'concentration', 'marque', 'pe-ief', 'pe-seuils', 'recours-amf']],
  ['Actes et prescriptions', ['bail-clause', 'bail-com-conge', 'bail-renouv', 'bail-revision', 'bail-pro', 'bail-rural', 'credit-conso', 'credit-immo', 'transport', 'liberalites', 'copro-ag', 'assurance', 'bail-conge', 'conso', 'construction', 'succession', 'contrefacon', 'paiement', 'prescription-com', 'compliance', 'succession-option']],
];
const ETAPES = {
  'surendettement': ['recevab', 'recours-recev', 'mesures', 'contest-mes'],
  'jaf': ['conv-jaf', 'jugement-jaf', 'appel-jaf', 'presc-jaf'],
  'tutelle': ['instruct-tut', 'jugement-tut', 'appel-tut', 'revision'],
  'vente-immo': ['sru', 'pret', 'preemption', 'reiteration'],
  'impayes-loyers': ['comm-6s', 'ccapex', 'notif-prefet', 'aud-loyers'],
  'assig-tj': ['comp', 'mee', 'place', 'concl', 'cloture'],
  'exequatur': ['certif', 'refus', 'exeq'],
  'copro': ['contest-ag', 'presc-copro'],
  'divorce-cont': ['aud-or-div', 'mesures', 'appel-mes', 'jugement-div'],
  'dcm': ['reflex', 'depot'],
  'expertise': ['consign', 'reunion', 'predoc', 'dires', 'rapport'],
  'ipayer': ['opp', 'exe'],
  'requete-493': ['exec-req', 'signif-req', 'retract', 'appel-req'],
  'accelere-fond': ['aud-paf', 'place-paf', 'appel-paf'],
  'refere-tj': ['aud', 'ord', 'sign', 'appel'],
  'refere-145': ['aud145', 'ord145', 'appel145', 'consign145'],
  'refere-provision': ['aud-prov', 'ord-prov', 'sign-prov', 'appel-prov'],
  'medical': ['avis-cci', 'offre', 'paiement-cci', 'presc-med'],
  'voies-extra': ['to-notif', 'revision', 'to-30'],
  'opposition-defaut': ['opposition-1m'],
  'peremption-instance': ['peremption-2ans', 'peremption-radiation'],
  'divorce-consentement': ['reflexion-15j', 'depot-notaire-7j'],
  'saisie-attrib': ['den', 'cont', 'paie'],
  'expulsion': ['comm2', 'delais', 'cfp'],
  'appel-jex': ['appel-jex-15', 'sursis-jex'],
  'saisie-conservatoire': ['exec-cons', 'denonc-cons', 'fond-cons', 'conversion'],
  'saisie-immo': ['publi', 'assig-or', 'aud-or', 'vente'],
  'saisie-vente': ['comm-8j', 'pv-saisie', 'vente-amiable', 'vente-forcee'],
  'appel-sign': ['da', 'art908', 'exec'],
  'refere-premier-president': ['recevabilite-pp', 'assig-pp', 'aud-pp', 'ord-pp', 'amenagement-pp'],
  'appel-bref': ['sign-bref', 'concl-bref-app', 'concl-bref-int', 'cloture-bref', 'audience-bref'],
  'appel-da': ['avis-greffe', 'sign-da', 'c908', 'c909', 'c910', 'ord'],
  'appel-sans-rep': ['da-sans', 'conv-sans', 'aud-sans'],
  'defere-cme': ['defere', 'aud-defere'],
  'rectif': ['omission', 'rectification', 'interpretation'],
  'concurrence': ['ca', 'pourvoi-conc'],
  'appel-pratiques-restrictives': ['appel-ca-paris', 'concl-pratiques', 'concl-pratiques-int'],
  'appel-jour-fixe': ['requete-jour-fixe', 'assignation-jour-fixe'],
  'cassation-civ': ['pourvoi', 'ampl', 'def'],
  'faute-inexcusable': ['declar-at', 'declar-caisse', 'concil-fi', 'presc-fi'],
  'secu': ['cra', 'silence-cra', 'pole'],
  'inaptitude': ['saisine-inapt', 'expertise-inapt', 'reclassement'],
  'cse-elections': ['contest-elec', 'contest-liste'],
  'licenciement-eco': ['entretien-eco', 'notif-eco', 'csp', 'contest-csp', 'priorite'],
  'licenciement-proc': ['entretien', 'notif-lic', 'notif-disc', 'presc-lic'],
  'prise-acte': ['bureau-jug', 'statuer', 'appel-pa'],
  'refere-prudhomal': ['aud-ref-cph', 'ord-cph', 'appel-cph-ref'],
  'rupture-conv': ['retract', 'demande', 'homolog', 'rupture-eff'],
  'discipline': ['poursuite', 'entretien-disc', 'sanction-notif', 'amnistie'],
  'solde': ['denonc-solde', 'docs-fin'],
  'prudhommes': ['bco', 'bj', 'appel'],
  'licenciement': ['presc', 'salaire', 'disc'],
  'pse': ['consult-pse-2m', 'consult-pse-3m', 'consult-pse-4m', 'transmission-pse', 'validation-accord', 'homologation-document', 'notification-licenciements', 'recours-pse', 'ta-pse'],
  'conciliation': ['c4', 'c5'],
  'cdp': ['suspecte', 'decl', 'sanction'],
  'insuffisance': ['ia', 'sanc'],
  'lj-simplifiee': ['vente-lj', 'verif-lj', 'cloture-lj'],
  'observation': ['poursuite', 'obs6', 'obs12', 'obs18'],
  'plan-cession': ['depot-offres', 'aud-cession', 'jugement-cession', 'appel-cession'],
  'bodacc': ['decl2', 'revend', 'etranger', 'forclusion'],
  'recours-pc': ['jc', 'appel-pc', 'cass-pc'],
  'verif-passif': ['reponse-30', 'jc-admission', 'recours-adm'],
  'honoraires': ['decision-bat', 'recours-hono', 'pourvoi-hono'],
  'fonds-commerce': ['publicite-fonds', 'oppo-fonds', 'solidarite', 'sequestre'],
  'assig-tcom': ['comp-tc', 'aud-tc', 'place-tc', 'appel-tc'],
  'refere-com': ['aud-com', 'ord-com', 'appel-com-ref'],
  'rupture-brutale': ['preavis', 'refere-rupture', 'assig-rupture', 'presc-rupture'],
  'concurrence-deloyale': ['constat', 'mise-demeure-cd', 'refere-cd', 'presc-cd'],
  'prive-antitrust': ['acces-piece', 'assig-antitrust', 'presc-antitrust'],
  'clause-non-concurrence': ['duree-nc', 'constat-nc', 'refere-nc', 'presc-nc'],
  'secret-affaires': ['mesures-secret', 'fond-secret', 'presc-secret'],
  'produits-defectueux': ['prescription-pd', 'forclusion-pd', 'recours-pd'],
  'refere-heure': ['assig-heure', 'aud-heure', 'ord-heure', 'appel-heure'],
  'appel-pc': ['opposition-pc', 'appel-pc-10', 'procedure-pc', 'exec-provisoire-pc', 'pourvoi-pc'],
  'plan-redressement': ['duree-plan', 'appel-plan', 'premiere-echeance-plan'],
  'sauvegarde-acceleree': ['cdp-45', 'plan-acceleree', 'plan-acceleree-max'],
  'nullites-periode-suspecte': ['date-cdp-18', 'report-cdp-1an', 'action-nullite'],
  'resp-dirigeant': ['r3', 'r10'],
  'comptes': ['ag', 'conv', 'depot', 'depot2'],
  'ag-sa': ['avis', 'conv1', 'docs', 'conv2', 'tenue'],
  'agrement': ['agr', 'rachat', 'prorog'],
  'nullite-soc': ['fusion', 'n3'],
  'pe-cession': ['exclusivite', 'due-diligence', 'info-salaries', 'consultation-cse', 'signature', 'conditions', 'closing', 'enregistrement'],
  'pe-gap': ['notif-gap', 'reponse-garant', 'reclamation-tiers', 'duree-gap', 'duree-fiscale', 'sequestre-gap'],
  'pe-pacte': ['preemption-pacte', 'sortie-conjointe', 'drag', 'agrement-pacte', 'duree-pacte'],
  'pe-fusion': ['depot-traite', 'rapport-cf', 'opposition-cre', 'ag-fusion', 'formalites-fusion'],
  'pe-capital': ['ouverture-dps', 'cloture-dps', 'constatation', 'greffe-capital', 'nullite-capital'],
  'perte-moitie': ['ag-pertes', 'publicite-perte', 'reconstitution', 'delai-judiciaire'],
  'dividendes': ['paiement-dividendes', 'repetition-dividendes'],
  'conventions-reglementees': ['info-cac', 'presc-convention'],
  'reduction-capital': ['opposition-reduction', 'decision-opposition', 'realisation-reduction'],
  'agrement-sa': ['agrement-sa-tacite', 'rachat-sa'],
  'aga': ['acquisition-aga', 'cumul-aga', 'autorisation-aga'],
  'tup': ['opposition-tup', 'realisation-tup', 'reunion-parts'],
  'dissolution-liquidation': ['publicite-liquidateur', 'rapport-liquidateur', 'comptes-liquidation', 'mandat-liquidateur'],
  'alerte-cac': ['reponse-alerte', 'invitation-cac', 'convocation-conseil', 'deliberation-conseil', 'invitation-ag', 'convocation-ag-alerte', 'tenue-ag-alerte', 'reprise-alerte'],
  'expertise-gestion': ['reponse-gestion', 'refere-gestion'],
  'squeeze-out': ['retrait-obligatoire', 'recours-amf-retrait'],
  'arb-interne': ['designation', 'complement', 'constitution', 'recusation', 'delai6', 'prorogation', 'sentence'],
  'arb-annulation': ['recours-annul', 'suspension', 'concl-annul', 'concl-def-annul', 'arret-annul', 'pourvoi-annul'],
  'arb-international': ['annul-int', 'renonciation', 'appel-exequatur', 'concl-int', 'concl-def-int', 'arret-int', 'pourvoi-int'],
  'arb-exequatur': ['depot', 'ordonnance-ex', 'signif-ex', 'appel-ord-ex'],
  'arb-cci': ['reponse-cci', 'reponse-reconv', 'transmission', 'acte-mission', 'calendrier-cci', 'sentence-cci', 'correction-cci'],
  'arb-incompetence': ['exception', 'jugement-comp', 'contredit', 'saisine-arb'],
  'mediation-conv': ['designation-med', 'fin-mediation', 'suspension-presc', 'homologation-med', 'fin-nr'],
  'arb-juge-appui': ['saisine-ja', 'decision-ja', 'appel-ja'],
  'arb-sentence-rectif': ['demande-rectif', 'sentence-rectif', 'prudence-recours'],
  'arb-appel-sentence': ['appel-sent', 'concl-app-sent', 'concl-int-sent', 'arret-appel-sent', 'pourvoi-appel-sent'],
  'arb-tierce-opposition': ['to-notif-arb', 'to-30-arb'],
  'arb-revision': ['revision-arb'],
  'arb-etrangere': ['requete-etr', 'ordonnance-etr', 'appel-etr', 'concl-etr', 'pourvoi-etr'],
  'arb-mesures-provisoires': ['refere-1449', 'ord-1449', 'appel-1449', 'fond-saisie', 'force-exec-2027', 'appel-force-exec'],
  'arb-cci-2026': ['reponse-2026', 'reconv-2026', 'arbitre-unique-2026', 'arbitre-demandeur-2026', 'arbitre-president-2026', 'recusation-2026', 'cmc-2026', 'sentence-2026', 'correction-2026'],
  'arb-cci-urgence': ['nomination-eu', 'recusation-eu', 'calendrier-eu', 'demande-arbitrage-eu', 'ordonnance-eu'],
  'arb-cci-accelere': ['cmc-accelere', 'sentence-accelere'],
  'arb-cci-tres-accelere': ['infos-defendeur', 'arbitre-unique-te', 'recusation-te', 'reponse-te', 'reponse-reconv-te', 'cmc-te', 'sentence-te', 'correction-te'],
  'arb-lcia': ['reponse-lcia', 'formation-lcia', 'recusation-lcia', 'contact-lcia', 'memoire-demande-lcia', 'memoire-defense-lcia', 'replique-lcia', 'correction-lcia', 'additionnelle-lcia', 'urgence-lcia'],
  'arb-cirdi': ['rectif-cirdi', 'annulation-cirdi', 'revision-cirdi', 'revision-3ans', 'interpretation-cirdi', 'execution-cirdi'],
  'arb-tas': ['appel-tas', 'memoire-appel-tas', 'reponse-tas', 'recours-tf'],
  'mediation-judiciaire': ['consentement', 'provision', 'mission-initiale', 'prolongation', 'homologation-judiciaire', 'reprise-presc-judiciaire'],
  'fiscal': ['reclam', 'reponse', 'ta'],
  'rejet-implicite': ['silence', 'recours'],
  'expropriation': ['recours-dup', 'cessibilite', 'memoire-expro', 'appel-expro'],
  'marches': ['tm', 'prefet'],
  'oqtf30': ['recours', 'depart', 'jugement'],
  'urba': ['recours', 'notif', 'retrait', 'crist'],
  'rep': ['gracieux', 'contentieux', 'jugement'],
  'refere-mesures': ['ord-mesures', 'ord-prov-ta', 'appel-ref-ta'],
  'precontractuel': ['standstill', 'standstill-post', 'ref-precon', 'ord-precon', 'cass-precon', 'ref-contract'],
  'refere-lib': ['ord', 'appel'],
  'refere-susp': ['audience', 'ord', 'appel'],
  'retrait-acte': ['retrait-4', 'demande-abro', 'contentieux-retrait'],
  'controle-fiscal': ['reponse-30f', 'prorog-f', 'reponse-adm', 'recouvrement'],
  'urssaf': ['paiement-urssaf', 'cra-urssaf', 'opposition-contrainte'],
  'oqtf-assignation-detention': ['recours-oqtf-7j', 'jugement-oqtf-15j'],
  'oqtf-retention': ['recours-ret-48h', 'jugement-ret-96h'],
  'appel-caa': ['appel', 'prod'],
  'ce': ['pourvoi', 'memo', 'admission'],
  'penal-voies-recours': ['appel-correctionnel', 'appel-pg', 'opposition-penal', 'pourvoi-penal', 'memoire-penal', 'appel-assises'],
  'penal-prescription': ['presc-crime', 'presc-delit', 'presc-contravention'],
  'plainte-constitution-pc': ['delai-3-mois-pc'],
  'rgpd': ['violation-72', 'reponse-1m', 'prorog-2m', 'plainte-cnil'],
  'concentration': ['ph1', 'ph2'],
  'marque': ['obs', 'oppo', 'recours-inpi'],
  'pe-ief': ['examen-30', 'examen-45', 'recours-ief', 'sanction-ief'],
  'pe-seuils': ['declaration-seuil', 'intention', 'privation', 'opa-obligatoire'],
  'recours-amf': ['recours-amf-ind', 'recours-amf-sanction'],
  'bail-clause': ['clause', 'assig'],
  'bail-com-conge': ['conge-com', 'echeance', 'presc-bail'],
  'bail-renouv': ['reponse', 'contest'],
  'bail-revision': ['rev3', 'rev6', 'rev9'],
  'bail-pro': ['conge-pro', 'terme-pro'],
  'bail-rural': ['conge-rural', 'contest-rural', 'terme-rural'],
  'credit-conso': ['retract-credit', 'deblocage', 'forclusion-credit'],
  'credit-immo': ['reflexion-immo', 'validite-immo', 'caducite'],
  'transport': ['reserves', 'protest', 'presc-transp'],
  'liberalites': ['reduction', 'partage', 'recel'],
  'copro-ag': ['conv-copro', 'tenue-copro', 'notif-pv', 'contest-copro'],
  'assurance': ['vol', 'sinistre', 'catnat', 'presc-ass'],
  'bail-conge': ['conge', 'loc', 'terme'],
  'conso': ['retract14', 'conformite', 'vices'],
  'construction': ['gpa', 'biennale', 'decennale'],
  'succession': ['option4', 'declar', 'option10'],
  'contrefacon': ['execution-sc', 'assig-sc', 'presc-contref'],
  'paiement': ['d30', 'd45', 'd60', 'penal'],
  'prescription-com': ['conso', 'com5', 'civ5'],
  'compliance': ['vigilance-3m', 'injonction-vig', 'cji'],
  'succession-option': ['reflexion-succession', 'sommation-succession', 'prescription-option'],
};

// Matières, dans l'ordre de première apparition, avec leur nombre de procédures.
const MATIERES = [
  ['Contrats et consommation', 5], ['Famille et personnes', 5], ['Immobilier', 3], ['Procédure civile', 33],
  ["Voies d'exécution", 5], ['Sociétés & affaires', 7], ['Droit du travail', 12], ['Entreprises en difficulté', 13],
  ['Honoraires et aide juridictionnelle', 1], ['Contentieux commercial', 9], ['Contentieux des sociétés', 2],
  ['Assemblées et comptes', 5], ['Capital et titres', 6], ['Opérations', 5], ['Contrôle et alerte', 2],
  ['Marchés financiers', 2], ['Arbitrage interne', 9], ['Arbitrage international', 1],
  ['Reconnaissance et exécution', 2], ['Règlements institutionnels', 6], ['Modes amiables', 2],
  ["Arbitrage d'investissement", 1], ['Arbitrage sportif', 1], ['Contentieux administratif', 16],
  ['Fiscal et social', 2], ['Voies de recours', 1], ['Prescription', 1], ['Victimes', 1],
  ['Private equity et M&A', 2], ['Baux commerciaux', 6], ['Propriété intellectuelle', 1], ['Conformité', 1],
];

// Comptes que la table doit atteindre.
const ATTENDU = {
  'procédures': 168, 'étapes': 604, 'pièces': 980, 'notes': 372,
  'questions': 32, 'procédures avec questions': 29, 'questions de côté': 22,
  'options': 68, 'options qui': 44, 'options si': 24,
  'unité mois': 281, 'unité jours': 206, 'unité ans': 74, 'unité semaines': 24,
  'unité joursOuvres': 8, 'unité joursOuvrables': 7, 'unité heures': 4,
  'imperatif': 392, 'indicatif': 212, 'depuis': 228, 'délai 0': 22, 'délai négatif': 15,
  'texte —': 22, 'distance': 67, 'distance en mois': 46, 'distance en jours': 20, 'distance en ans': 1,
  'franc': 4, 'si': 28, 'pour': 63, 'charge autorite': 26, 'charge tiers': 18,
  'plancher': 9, 'apresExpiration': 7, 'ouvertA': 1,
  'lien article': 440, 'lien recherche': 74, 'sans lien': 90, 'lien lire': 496,
  'identifiants': 358,
  'identifiants CPC': 114, 'identifiants C. com.': 93, 'identifiants C. civ.': 37, 'identifiants C. trav.': 35,
  'identifiants CPCE': 20, 'identifiants CJA': 16, 'identifiants C. consom.': 14, 'identifiants CPP': 12,
  'identifiants CSS': 10, 'identifiants CGI': 3, 'identifiants LPF': 2, 'identifiants CCP': 1, 'identifiants CGCT': 1,
};

// Lignes de la table arrêtées mot pour mot. Les lignes corrigées (départ ou nature impossibles) ne
// gardent que leur libellé et leur base : voir CORRIGEES.
const PROCEDURES_DONNEES = {
  'appel-da': ["Appel civil — mise en état à compter de la déclaration d'appel", 'Procédure civile', "Date de la déclaration d'appel"],
  'licenciement-proc': [null, null, "Date de présentation de la convocation à l'entretien préalable"],
  'refere-lib': ['Référé-liberté — décompte horaire', null, "Heure d'enregistrement de la requête"],
  'bail-com-conge': ['Bail commercial — congé du bailleur', null, "Date d'échéance du bail"],
  'appel-sign': ['Appel civil — à compter de la signification du jugement', 'Procédure civile', 'Date de signification du jugement'],
  'opposition-defaut': ['Opposition à un jugement rendu par défaut', 'Procédure civile', 'Date de notification du jugement par défaut'],
  'ipayer': ["Injonction de payer — signification de l'ordonnance", 'Procédure civile', "Date de signification de l'ordonnance portant injonction de payer"],
  'prudhommes': ["Conseil de prud'hommes — saisine", 'Procédure civile', "Date de saisine du conseil de prud'hommes"],
  'bail-conge': ['Bail d\'habitation — congé du bailleur (logement vide)', 'Procédure civile', "Date d'échéance du bail"],
  'conso': ['Consommation — rétractation et garanties', 'Procédure civile', 'Date de conclusion du contrat ou de réception du bien'],
  'succession-option': ["Succession — option de l'héritier (accepter, renoncer, accepter à concurrence de l'actif net)", 'Famille et personnes', "Date de l'ouverture de la succession (décès)"],
};
const E = (libelle, delai, unite, depuis, texte, nature, extra = {}) => ({ libelle, delai, unite, depuis, texte, nature, ...extra });
const ETAPES_DONNEES = {
  'appel-da': {
    'avis-greffe': E("Avis du greffe à défaut de constitution de l'intimé", 1, 'mois', '', 'art. 902 CPC', 'indicatif', { charge: 'autorite', qui: 'le greffe' }),
    'sign-da': E("Signification de la déclaration d'appel à l'intimé non constitué", 1, 'mois', 'avis-greffe', 'art. 902 CPC', 'imperatif', { distance: true, pour: 'cote:appelant' }),
    'c908': E("Conclusions de l'appelant", 3, 'mois', '', 'art. 908 CPC', 'imperatif', { distance: true, pour: 'cote:appelant' }),
    'c909': E("Conclusions de l'intimé, et appel incident éventuel", 3, 'mois', 'c908', 'art. 909 CPC', 'imperatif', { distance: true, pour: 'cote:intime' }),
    'c910': E("Conclusions de l'intimé à un appel incident ou provoqué", 3, 'mois', 'c909', 'art. 910 CPC', 'imperatif', { distance: true }),
    'ord': E('Ordonnance de clôture (estimation)', 18, 'mois', '', 'art. 912 CPC', 'indicatif'),
  },
  'licenciement-proc': {
    'entretien': E('Entretien préalable — date la plus proche possible', 5, 'joursOuvrables', '', 'art. L.1232-2 C. trav.', 'imperatif', { apresExpiration: true, plancher: true }),
    'notif-lic': E('Notification du licenciement — au plus tôt', 2, 'joursOuvrables', 'entretien', 'art. L.1232-6 C. trav.', 'imperatif', { apresExpiration: true, plancher: true }),
    'notif-disc': E('Notification du licenciement disciplinaire — au plus tard', 1, 'mois', 'entretien', 'art. L.1332-2 C. trav.', 'imperatif', { si: 'motif:faute' }),
    'presc-lic': E("Prescription de l'action portant sur la rupture", 12, 'mois', 'notif-lic', 'art. L.1471-1 C. trav.', 'indicatif'),
  },
  'refere-lib': {
    'ord': E('Ordonnance du juge des référés', 48, 'heures', '', 'art. L.521-2 CJA', 'imperatif'),
    'appel': E("Appel devant le Conseil d'État", 15, 'jours', 'ord', 'art. L.523-1 CJA', 'imperatif', { franc: true }),
  },
  'bail-com-conge': {
    'conge-com': E('Dernier jour utile pour délivrer congé au locataire', -6, 'mois', '', 'art. L.145-9 C. com.', 'imperatif'),
    'echeance': E('Échéance du bail', 0, 'jours', '', '—', 'imperatif'),
    'presc-bail': E('Prescription biennale des actions nées du bail', 2, 'ans', '', 'art. L.145-60 C. com.', 'imperatif'),
  },
  'appel-sign': {
    'da': E("Expiration du délai d'appel", 1, 'mois', '', 'art. 538 CPC', 'imperatif', { distance: true }),
    'art908': E("Conclusions de l'appelant (hypothèse d'un appel au dernier jour)", 3, 'mois', 'da', 'art. 908 CPC', 'indicatif'),
    'exec': E('Sans appel dans le délai : le jugement passe en force de chose jugée', 1, 'mois', '', 'art. 500 CPC', 'indicatif'),
  },
  'opposition-defaut': {
    'opposition-1m': E('Opposition devant le juge qui a rendu le jugement', 1, 'mois', '', 'art. 538, 571 et 572 CPC', 'imperatif', { distance: true }),
  },
  'ipayer': {
    'opp': E("Expiration du délai d'opposition", 1, 'mois', '', 'art. 1416 CPC', 'imperatif', { distance: true }),
    'exe': E("Ordonnance exécutoire à défaut d'opposition (exécution forcée possible)", 2, 'mois', '', 'art. 1422 CPC', 'imperatif'),
  },
  'prudhommes': {
    'bco': E("Audience du bureau de conciliation et d'orientation (estimation)", 3, 'mois', '', 'art. R.1454-10 C. trav.', 'indicatif'),
    'bj': E('Audience de jugement (estimation)', 12, 'mois', '', '—', 'indicatif'),
    'appel': E("Délai d'appel après notification (repère)", 1, 'mois', '', 'art. R.1461-1 C. trav.', 'imperatif', { distance: true }),
  },
  'bail-conge': {
    'conge': E('Dernier jour utile pour délivrer congé', -6, 'mois', '', 'art. 15 I loi du 6 juillet 1989', 'imperatif', { pour: 'cote:bailleur' }),
    'loc': E('Congé du locataire (préavis de droit commun)', -3, 'mois', '', 'art. 15 I loi du 6 juillet 1989', 'indicatif', { pour: 'cote:locataire' }),
    'terme': E('Terme du bail', 0, 'jours', '', '—', 'imperatif'),
  },
  'conso': {
    'retract14': E('Fin du droit de rétractation', 14, 'jours', '', 'art. L.221-18 C. consom.', 'imperatif'),
    'conformite': E('Garantie légale de conformité', 2, 'ans', '', 'art. L.217-3 C. consom.', 'imperatif'),
    'vices': E('Action en garantie des vices cachés', 2, 'ans', '', 'art. 1648 C. civ.', 'indicatif'),
  },
  'succession-option': {
    'reflexion-succession': E("Délai de réflexion : l'héritier ne peut être contraint d'opter", 4, 'mois', '', 'art. 771 C. civ.', 'imperatif'),
    'sommation-succession': E('Prise de parti après sommation', 2, 'mois', 'reflexion-succession', 'art. 772 C. civ.', 'imperatif'),
    'prescription-option': E('Prescription de la faculté d\'option', 10, 'ans', '', 'art. 780 C. civ.', 'imperatif'),
  },
};
// Lignes données dont le départ ou la nature menaient à une date fausse : seuls le libellé et la
// base restent imposés.
// appel-sign/art908 : les trois mois de l'art. 908 sont augmentés pour une partie éloignée (art. 911-2).
const CORRIGEES = new Set(['prudhommes/appel', 'ipayer/exe', 'appel-sign/exec', 'appel-sign/art908']);

const CHAMPS_PROCEDURE = new Set(['id', 'nom', 'juridiction', 'matiere', 'declencheur', 'avecHeure', 'lieu', 'questions', 'etapes']);
const CHAMPS_ETAPE = new Set(['id', 'libelle', 'delai', 'unite', 'depuis', 'texte', 'nature', 'note', 'pieces', 'distance',
  'franc', 'reporteOuvrable', 'si', 'pour', 'charge', 'qui', 'plancher', 'apresExpiration', 'ouvertA']);
const DRAPEAUX = ['distance', 'franc', 'reporteOuvrable', 'plancher', 'apresExpiration'];
const ID_VALIDE = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;

// Un acte permis seulement une fois un délai écoulé : le libellé le dit, l'étape doit le calculer
// (lendemain du dernier jour), ou être elle-même le lendemain d'une étape (1 jour, premier jour permis).
const RE_APRES_DELAI = /au plus tôt|date la plus proche possible|pas avant|à l'issue d|passé le délai|(?<!jusqu')à l'expiration/i;
// Les délais de recours devant la juridiction administrative sont francs, sauf texte contraire.
const JURIDICTIONS_ADMINISTRATIVES = new Set(['Tribunal administratif', "Cour administrative d'appel", "Conseil d'État"]);
const RE_RECOURS = /^(?:Recours|Requête d'appel|Appel|Pourvoi|Référé contractuel|Déféré|Saisine du tribunal administratif)/;
const RE_HORS_JURIDICTION_ADMINISTRATIVE = /C\. expr\.|\bCSS\b/;  // appel judiciaire, recours amiable social
// Délais légaux du titre III du livre II du code du travail : R.1231-1 les proroge lui-même.
const RE_PROROGE_PAR_R1231_1 = /^art\. L\.123[1-8]-[\d-]+(?: et [LR]\.[\d-]+)* C\. trav\.$/;
const RE_NON_REPORTE = /n'est (?:pas|jamais) report/;
// Ce qui n'a lieu qu'une fois un délai écoulé (force de chose jugée, paiement faute de contestation…).
const RE_UNE_FOIS_ECOULE = /\baprès\b|à l'expiration|une fois le délai|\bpassé\b|à défaut d[e'][^.;]*dans le délai|sans \w+ dans le délai|lendemain/i;
// Prescription, forclusion, garantie, durée ou maximum de fond : aucun texte n'en reporte le dernier
// jour au premier jour ouvrable (l'art. 642 CPC ne vaut que pour les délais de procédure).
const RE_DELAI_DE_FOND = new RegExp(['prescription', 'forclusion', 'délai butoir', '^Extinction', '^Fin de la garantie',
  '^Garantie légale', 'garantie des vices', '\\bmaxim(?:um|al|ale)\\b', '\\(durée initiale\\)', '^Fin de la période',
  '^Fin de la mission', '^Fin du délai de départ', '^Délai de réflexion', '^Fin du délai de réflexion', '^Terme contractuel'].join('|'), 'i');
const RE_TEXTE_PRESCRIPTION = /^art\. (?:2224|2238|780|921|1648|1792-3|1792-4-1|1792-6|1245-1[56]) C\. civ\.$|L\.110-4 C\. com\.|^art\. [789] CPP$|L\.1471-1 C\. trav\./;
// Délais de l'appel avec représentation que l'art. 911-2 CPC augmente pour une partie éloignée.
const RE_AUGMENTE_PAR_911_2 = /^art\. (?:906-[12]|90[89]|910)(?: et [\d-]+)* CPC$/;
// Une prolongation allonge le délai lui-même : elle ne s'ajoute pas à un dernier jour déjà reporté.
// Un premier jour permis (plancher) peut en partir : la lecture la plus tardive n'y est jamais prématurée.
const RE_PROLONGATION = /prorog|prolong/i;
// Vrai quand le dernier jour de l'étape est reporté au premier jour ouvrable par le moteur.
const seReporte = e => e.reporteOuvrable !== false && Number.isInteger(e.delai) && e.delai > 0 && e.unite !== 'heures' &&
  !e.apresExpiration && !estPlancherTable(e);
const RE_PLANCHER = /au plus tôt|date la plus proche possible|signature possible/i;
const estPlancherTable = e => Boolean(e.plancher) || RE_PLANCHER.test(e.libelle || '');

// Les liens vers la base légale, comptés comme la page les bâtit.
const RE_ARTICLE = /art\.?\s*(?:([LRD])\.?\s?\*?\s?)?(\d[\d.-]*)/i;
const RE_ARTICLE_BIBLIO = /art\.?\s*(?:([LRD])\.?\s?\*?\s?)?(\d[\d-]*)/i;
function normaliser(lettre, chiffres) {
  return ((lettre || '') + chiffres).replace(/[\s.*]/g, '').replace(/-$/, '').toUpperCase();
}
function abreviation(texte, table) {
  let meilleure = null;
  for (const cle of Object.keys(table)) if (texte.includes(cle) && (!meilleure || cle.length > meilleure.length)) meilleure = cle;
  return meilleure;
}
function genreLien(texte, g) {
  if (!texte || texte === '—') return 'aucun';
  const abr = abreviation(texte, g.CODES);
  if (!abr && !g.NORMATIF.test(texte)) return 'aucun';
  const m = RE_ARTICLE.exec(texte);
  if (abr && m && Object.prototype.hasOwnProperty.call(g.liens, abr + '|' + normaliser(m[1], m[2]))) return 'article';
  return 'recherche';
}
function aLienLire(texte, g) {
  const abr = abreviation(texte, g.REF_BIBLIO);
  return Boolean(abr && RE_ARTICLE_BIBLIO.exec(texte));
}

// Lit les constantes de page d'un contexte chargé : les « const » de premier niveau ne sont pas
// des propriétés de window, il faut les lire dans la portée du script.
function lireTable(contexte) {
  const lire = nom => vm.runInContext(`typeof ${nom} === 'undefined' ? undefined : ${nom}`, contexte);
  return {
    PROCEDURES: lire('PROCEDURES'), UNITES: lire('UNITES'), ORDRE_JURIDICTIONS: lire('ORDRE_JURIDICTIONS'),
    CODES: lire('CODES'), NORMATIF: lire('NORMATIF'), REF_BIBLIO: lire('REF_BIBLIO'),
    liens: contexte.LIENS_LEGIFRANCE || {},
  };
}

// Rend { erreurs: [textes], comptes: {nom: nombre}, manquantes: [ids] }.
function valider(contexte) {
  const g = lireTable(contexte);
  const erreurs = [];
  const err = (ou, quoi) => erreurs.push(`${ou} : ${quoi}`);
  const c = Object.fromEntries(Object.keys(ATTENDU).map(k => [k, 0]));
  const unites = new Set(g.UNITES.map(u => u[0]));
  const juridictionDe = new Map();
  for (const [j, ids] of JURIDICTIONS_PROCEDURES) for (const id of ids) juridictionDe.set(id, j);
  const ordre = JURIDICTIONS_PROCEDURES.flatMap(([, ids]) => ids);
  const rang = new Map(ordre.map((id, i) => [id, i]));
  if (JSON.stringify(g.ORDRE_JURIDICTIONS) !== JSON.stringify(JURIDICTIONS_PROCEDURES.map(([j]) => j))) {
    err('ORDRE_JURIDICTIONS', 'liste ou ordre différents des 14 juridictions');
  }

  const vus = new Set();
  let rangPrecedent = -1;
  const matieresVues = [];
  const parMatiere = {};
  for (const p of g.PROCEDURES) {
    const ou = p.id;
    for (const k of Object.keys(p)) if (!CHAMPS_PROCEDURE.has(k)) err(ou, `champ inconnu « ${k} »`);
    if (vus.has(p.id)) err(ou, 'identifiant en double');
    vus.add(p.id);
    if (!rang.has(p.id)) { err(ou, 'procédure hors de la liste arrêtée'); continue; }
    if (rang.get(p.id) < rangPrecedent) err(ou, "placée avant une procédure qui la précède dans l'ordre arrêté");
    rangPrecedent = Math.max(rangPrecedent, rang.get(p.id));
    if (p.juridiction !== juridictionDe.get(p.id)) err(ou, `juridiction « ${p.juridiction} » au lieu de « ${juridictionDe.get(p.id)} »`);
    if (!g.ORDRE_JURIDICTIONS.includes(p.juridiction)) err(ou, 'juridiction hors liste');
    for (const champ of ['nom', 'matiere', 'declencheur']) if (typeof p[champ] !== 'string' || !p[champ].trim()) err(ou, `${champ} manquant`);
    if (typeof p.declencheur === 'string' && !p.declencheur.startsWith('Date') && p.id !== 'refere-lib') err(ou, 'le déclencheur doit commencer par « Date »');
    if (!matieresVues.includes(p.matiere)) matieresVues.push(p.matiere);
    parMatiere[p.matiere] = (parMatiere[p.matiere] || 0) + 1;
    if (p.avecHeure !== undefined && typeof p.avecHeure !== 'boolean') err(ou, 'avecHeure non booléen');
    if (p.avecHeure && !p.etapes.some(e => e.unite === 'heures')) err(ou, 'avecHeure sans délai en heures');
    if (p.lieu !== undefined && (typeof p.lieu !== 'string' || !p.lieu)) err(ou, 'lieu vide');

    // Questions et options.
    const questions = new Map();
    if (p.questions !== undefined) {
      if (!Array.isArray(p.questions) || !p.questions.length) err(ou, 'questions vides');
      else c['procédures avec questions']++;
      for (const q of p.questions || []) {
        c.questions++;
        if (questions.has(q.id)) err(ou, `question ${q.id} en double`);
        questions.set(q.id, q);
        if (q.role) {
          c['questions de côté']++;
          if (q.id !== 'cote' || q.texte !== 'De quel côté êtes-vous ?') err(ou, 'question de côté mal formée');
        } else if (q.id === 'cote') err(ou, 'la question « cote » doit être une question de côté');
        if (!q.texte) err(ou, `question ${q.id} sans texte`);
        const opts = new Set();
        if (!Array.isArray(q.options) || q.options.length < 2 || q.options.length > 3) err(ou, `question ${q.id} : deux ou trois options`);
        for (const o of q.options || []) {
          c.options++;
          if (opts.has(o.id)) err(ou, `option ${q.id}:${o.id} en double`);
          opts.add(o.id);
          if (!o.libelle) err(ou, `option ${q.id}:${o.id} sans libellé`);
          if (q.role ? !o.qui || o.si : !o.si || o.qui) err(ou, `option ${q.id}:${o.id} : « qui » pour un côté, « si » pour un cas`);
          if (o.qui) c['options qui']++;
          if (o.si) c['options si']++;
        }
      }
    }
    const nomme = (texte, quoi, role) => {
      const i = texte.indexOf(':');
      const q = i < 0 ? null : questions.get(texte.slice(0, i));
      if (!q || !q.options.some(o => o.id === texte.slice(i + 1))) return `${quoi} « ${texte} » ne nomme aucune option`;
      if (Boolean(q.role) !== role) return `${quoi} « ${texte} » doit nommer une question ${role ? 'de côté' : 'de cas'}`;
      return null;
    };

    // Étapes.
    const attendues = ETAPES[p.id];
    const ids = (p.etapes || []).map(e => e.id);
    if (JSON.stringify(ids) !== JSON.stringify(attendues)) err(ou, `étapes ${ids.join(', ')} au lieu de ${attendues.join(', ')}`);
    if (ids.length < 1 || ids.length > 10) err(ou, 'de 1 à 10 étapes');
    const declarees = new Set();
    const profondeur = {};
    for (const e of p.etapes || []) {
      const oe = `${p.id}/${e.id}`;
      c['étapes']++;
      for (const k of Object.keys(e)) if (!CHAMPS_ETAPE.has(k)) err(oe, `champ inconnu « ${k} »`);
      if (declarees.has(e.id)) err(oe, 'identifiant en double');
      if (!ID_VALIDE.test(e.id)) err(oe, 'identifiant mal formé');
      if (!e.libelle) err(oe, 'libellé manquant');
      if (!Number.isInteger(e.delai)) err(oe, 'délai non entier');
      if (!unites.has(e.unite)) err(oe, `unité « ${e.unite} » hors liste`);
      else c['unité ' + e.unite]++;
      if (e.delai === 0) c['délai 0']++;
      if (e.delai < 0) c['délai négatif']++;
      if (e.nature !== 'imperatif' && e.nature !== 'indicatif') err(oe, 'nature ni « imperatif » ni « indicatif »');
      else c[e.nature]++;
      if (typeof e.texte !== 'string' || !e.texte) err(oe, 'base légale manquante');
      else if (e.texte === '—') c['texte —']++;
      else if (abreviation(e.texte, g.CODES) && !e.texte.startsWith('art. ')) err(oe, 'une base qui cite un code s\'écrit « art. … »');
      if (e.depuis !== undefined) {
        if (!declarees.has(e.depuis)) err(oe, `depuis « ${e.depuis} » : aucune étape déclarée avant`);
        else { c.depuis++; profondeur[e.id] = (profondeur[e.depuis] || 0) + 1; }
      }
      if (e.note !== undefined) { if (typeof e.note !== 'string' || !e.note) err(oe, 'note vide'); else c.notes++; }
      if (e.pieces !== undefined) {
        if (!Array.isArray(e.pieces) || e.pieces.length > 5 || e.pieces.some(x => typeof x !== 'string' || !x)) err(oe, 'de 0 à 5 pièces, chacune un texte');
        else c['pièces'] += e.pieces.length;
      }
      for (const d of DRAPEAUX) if (e[d] !== undefined && typeof e[d] !== 'boolean') err(oe, `${d} non booléen`);
      if (e.reporteOuvrable === false && !e.charge && !RE_NON_REPORTE.test(e.note || '')) {
        err(oe, 'un dernier jour non reporté le dit dans sa note');
      }
      if (RE_APRES_DELAI.test(e.libelle || '') && !e.apresExpiration &&
          !(e.plancher && e.delai === 1 && e.unite === 'jours' && e.depuis)) {
        err(oe, 'acte permis après un délai : apresExpiration, ou lendemain (1 jour, plancher) d\'une étape');
      }
      if (!estPlancherTable(e) && e.delai > 0 && e.unite !== 'heures' && e.reporteOuvrable !== false &&
          (RE_DELAI_DE_FOND.test(e.libelle || '') || RE_TEXTE_PRESCRIPTION.test(e.texte || ''))) {
        err(oe, "prescription, forclusion, durée ou maximum de fond : aucun texte n'en reporte le dernier jour (reporteOuvrable false)");
      }
      if (Number.isInteger(e.delai) && e.delai < -1 && (e.unite === 'jours' || e.unite === 'semaines') && !e.franc) {
        err(oe, "au moins N jours avant un événement : ni le jour de l'acte ni celui de l'événement ne comptent (franc)");
      }
      if (RE_AUGMENTE_PAR_911_2.test(e.texte || '') && e.delai > 0 && !e.distance) {
        err(oe, "délai des art. 906-1 à 910 CPC : augmenté pour une partie éloignée (art. 911-2), distance");
      }
      if (e.depuis && e.delai === 0 && RE_UNE_FOIS_ECOULE.test(`${e.libelle || ''} ${e.note || ''}`)) {
        err(oe, "acte permis une fois un délai écoulé : le lendemain de son dernier jour (1 jour, plancher), non ce dernier jour");
      }
      if (e.depuis && e.delai > 0 && RE_PROLONGATION.test(e.libelle || '') && !estPlancherTable(e)) {
        const base = (p.etapes || []).find(x => x.id === e.depuis);
        if (base && seReporte(base)) {
          err(oe, `prolongation ajoutée au dernier jour reporté de « ${base.id} » : un seul délai depuis le départ, ou depuis un terme non reporté`);
        }
      }
      if ((JURIDICTIONS_ADMINISTRATIVES.has(p.juridiction) || /\bCJA\b/.test(e.texte || '') ||
          /devant le tribunal administratif/.test(e.note || '')) &&
          RE_RECOURS.test(e.libelle || '') && !RE_HORS_JURIDICTION_ADMINISTRATIVE.test(e.texte || '') &&
          e.unite !== 'heures' && e.delai > 0 && !e.franc) {
        err(oe, 'délai de recours devant la juridiction administrative : franc');
      }
      if (e.distance) {
        c.distance++;
        if (e.unite === 'mois') c['distance en mois']++; else if (e.unite === 'ans') c['distance en ans']++; else c['distance en jours']++;
      }
      if (e.franc) c.franc++;
      if (e.plancher) c.plancher++;
      if (e.apresExpiration) { c.apresExpiration++; if (!e.plancher) err(oe, 'apresExpiration sans plancher'); }
      if (e.si !== undefined) { c.si++; const m = nomme(e.si, 'si', false); if (m) err(oe, m); }
      if (e.pour !== undefined) { c.pour++; const m = nomme(e.pour, 'pour', true); if (m) err(oe, m); }
      if (e.charge !== undefined) {
        if (e.charge !== 'autorite' && e.charge !== 'tiers') err(oe, 'charge ni « autorite » ni « tiers »');
        else c['charge ' + e.charge]++;
      }
      if ((e.charge === undefined) !== (e.qui === undefined) || e.qui === '') err(oe, '« qui » doit figurer exactement avec « charge »');
      if (e.ouvertA !== undefined) { c.ouvertA++; if (!e.ouvertA) err(oe, 'ouvertA vide'); }
      const lien = genreLien(e.texte, g);
      c[{ article: 'lien article', recherche: 'lien recherche', aucun: 'sans lien' }[lien]]++;
      if (typeof e.texte === 'string' && aLienLire(e.texte, g)) c['lien lire']++;
      declarees.add(e.id);
    }
    c.profondeur = Math.max(c.profondeur || 0, ...Object.values(profondeur), 0);

    // La date d'un délai d'autorité (ou de tiers) qui ouvre un délai à l'utilisateur n'est pas
    // reportée : le délai de l'utilisateur en partirait trop tard. La base peut être l'alternative
    // retenue pour la même question.
    for (const e of p.etapes || []) {
      if (!e.depuis || e.charge || estPlancherTable(e)) continue;
      const base = (p.etapes || []).find(x => x.id === e.depuis);
      if (!base) continue;
      const bases = [base];
      const i = typeof base.si === 'string' ? base.si.indexOf(':') : -1;
      const q = i < 0 ? null : (p.questions || []).find(x => x.id === base.si.slice(0, i));
      for (const o of q ? q.options : []) {
        const alternative = p.etapes.find(x => x !== base && x.si === `${q.id}:${o.id}`);
        if (alternative) bases.push(alternative);
      }
      for (const b of bases) {
        if (b.charge && b.reporteOuvrable !== false && !RE_PROROGE_PAR_R1231_1.test(b.texte || '')) {
          err(`${p.id}/${b.id}`, `délai ${b.charge === 'autorite' ? "d'une autorité" : "d'un tiers"} d'où part « ${e.id} » : jamais reporté`);
        }
      }
    }

    // Lignes arrêtées mot pour mot.
    const donnee = PROCEDURES_DONNEES[p.id];
    if (donnee) {
      ['nom', 'matiere', 'declencheur'].forEach((champ, i) => {
        if (donnee[i] !== null && p[champ] !== donnee[i]) err(ou, `${champ} différent du texte arrêté`);
      });
    }
    for (const [id, ligne] of Object.entries(ETAPES_DONNEES[p.id] || {})) {
      const e = (p.etapes || []).find(x => x.id === id) || {};
      const corrigee = CORRIGEES.has(`${p.id}/${id}`);
      for (const [champ, valeur] of Object.entries(ligne)) {
        if (corrigee && champ !== 'libelle' && champ !== 'texte') continue;
        const reel = e[champ] === undefined ? (typeof valeur === 'boolean' ? false : '') : e[champ];
        if (reel !== valeur) err(`${p.id}/${id}`, `${champ} différent de la ligne arrêtée`);
      }
      if (!corrigee) for (const champ of ['distance', 'franc', 'si', 'pour', 'charge', 'qui', 'plancher', 'apresExpiration', 'depuis']) {
        if (ligne[champ] === undefined && e[champ] !== undefined) err(`${p.id}/${id}`, `${champ} absent de la ligne arrêtée`);
      }
    }
  }
  c['procédures'] = g.PROCEDURES.length;

  // Matières : les 32, dans l'ordre de leur première apparition.
  const noms = MATIERES.map(m => m[0]);
  for (const m of matieresVues) if (!noms.includes(m)) err('matières', `« ${m} » hors liste`);
  // L'ordre ne se juge que sur la table entière : une procédure encore absente peut ouvrir une matière.
  const manquantes = ordre.filter(id => !vus.has(id));
  const rangs = matieresVues.filter(m => noms.includes(m)).map(m => noms.indexOf(m));
  if (!manquantes.length && rangs.some((r, i) => i && r < rangs[i - 1])) {
    err('matières', "ordre de première apparition non respecté : " + matieresVues.join(', '));
  }

  // Identifiants de la base officielle.
  for (const [cle, id] of Object.entries(g.liens)) {
    const i = cle.indexOf('|');
    const abr = cle.slice(0, i);
    if (i < 0 || !g.CODES[abr] || !/^[0-9A-Z-]+$/.test(cle.slice(i + 1))) err('LIENS_LEGIFRANCE', `clé « ${cle} » mal formée`);
    if (!/^LEGIARTI\d{12}$/.test(id)) err('LIENS_LEGIFRANCE', `identifiant « ${id} » mal formé`);
    c.identifiants++;
    if (('identifiants ' + abr) in c) c['identifiants ' + abr]++;
  }

  return { erreurs, comptes: c, parMatiere, manquantes };
}

// Tableau « compte : attendu / table » ; les écarts sont marqués.
function rapport(resultat) {
  const lignes = [];
  for (const [nom, attendu] of Object.entries(ATTENDU)) {
    const reel = resultat.comptes[nom];
    lignes.push(`${reel === attendu ? '  ' : '≠ '}${nom.padEnd(28)} ${String(attendu).padStart(4)}  ${String(reel).padStart(4)}`);
  }
  lignes.push(`  ${'profondeur des chaînes'.padEnd(28)} ${'4'.padStart(4)}  ${String(resultat.comptes.profondeur).padStart(4)}`);
  for (const [m, attendu] of MATIERES) {
    const reel = resultat.parMatiere[m] || 0;
    lignes.push(`${reel === attendu ? '  ' : '≠ '}${('matière ' + m).slice(0, 28).padEnd(28)} ${String(attendu).padStart(4)}  ${String(reel).padStart(4)}`);
  }
  if (resultat.manquantes.length) lignes.push(`procédures à écrire (${resultat.manquantes.length}) : ${resultat.manquantes.join(', ')}`);
  for (const e of resultat.erreurs) lignes.push('ERREUR ' + e);
  return lignes.join('\n');
}

module.exports = { valider, rapport, ATTENDU, MATIERES, JURIDICTIONS_PROCEDURES, ETAPES };

if (require.main === module) {
  const { charger } = require('../tests/js/charger.js');
  const contexte = charger(['pages/quantieme-referentiel.js', 'pages/liens-legifrance.js'].filter(f =>
    require('fs').existsSync(require('path').join(__dirname, '..', f))));
  const r = valider(contexte);
  console.log('compte                        fixé  table');
  console.log(rapport(r));
  process.exitCode = r.erreurs.length ? 1 : 0;
}
