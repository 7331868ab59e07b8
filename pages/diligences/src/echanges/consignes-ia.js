// Consignes (« prompts ») à donner, avec un document, à un assistant d'IA extérieur pour qu'il rende
// des données aux formes exactes que lisent l'import JSON et l'import CSV. La page ne les envoie
// nulle part elle-même.
// Publie : SJ_PROMPTS (soc, ctr, lit, all), SJ_PROMPTS_CSV, SJ_PROMPTS_EXCEL.
// Attend : sjAuDemarrage, sjEchanges.
'use strict';
const { _echCopierTexte } = sjEchanges;

const _ECH_BARRE = '════════════';

function _echPrompt(role, sections, fin) {
  return role + '\n\n' + sections.map(([titre, corps]) =>
    _ECH_BARRE + ' ' + titre + ' ' + _ECH_BARRE + '\n' + corps.trim()).join('\n\n') + '\n\n' + fin;
}

const _ECH_P_DATES = '- Toute date au format AAAA-MM-JJ, convertie depuis n\'importe quelle forme : jour/mois/année (15/03/2026), mois/jour/année quand le document est anglo-saxon, dates en toutes lettres (« 15 mars 2026 »), numéros de série de tableur comptés depuis le 1er janvier 1900 (46096 → 2026-03-15).';
const _ECH_P_MONTANTS = '- Tout montant en nombre seul, sans symbole monétaire ni espace, avec un point décimal : « 12 500,50 € » → "12500.50" ; « 150 K€ » ou « 150K » → "150000" ; « 1,2 M€ » → "1200000".';
const _ECH_P_NIVEAUX = '- Niveau de risque exactement "Critique", "Eleve", "Modere" ou "Faible", sans accent.';
const _ECH_P_QUALITE_JSON = [
  '- JSON strictement valide : guillemets doubles, aucune virgule finale, jamais de barre oblique inverse devant un crochet ou une accolade.',
  '- Aucun commentaire, aucun markdown, aucun bloc de code, aucun texte avant ou après le JSON.',
  '- Doublons supprimés : deux fiches de même nom et de même SIREN n\'en font qu\'une.',
  '- Lignes vides ou presque vides, titres de section et totaux ignorés.',
  '- Toutes les feuilles et toutes les pages pertinentes du document sont traitées.',
  '- Une valeur absente reste vide ("" ou []) : n\'invente jamais rien.',
].join('\n');
const _ECH_P_SORTIE = 'Si tu peux créer un fichier, rends le JSON sous forme de fichier .json téléchargeable ; sinon affiche uniquement le JSON, sans texte autour.\nN\'invente aucune donnée absente du document : une valeur manquante est un texte vide "" ou une liste vide [].';

const _ECH_P_FORMES = 'SAS, SARL, SA, SNC, SCI, EURL, SASU, GIE, SELARL, SCP, association, fondation, SE, SCA';
const _ECH_P_TYPES_CTR = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession',
  'Licence', 'Franchise', 'Agence commerciale', 'Sous-traitance', 'Maintenance', 'Travaux', 'Transport', 'Assurance', 'Prêt',
  'Travail', 'Mandat', 'Abonnement', 'Autre'];
const _ECH_P_JURIDICTIONS = ['Tribunal Judiciaire', 'Tribunal de Commerce', 'Conseil de Prud\'hommes', 'Cour d\'Appel', 'Cour de Cassation',
  'Tribunal Administratif', 'Cour Administrative d\'Appel', 'Conseil d\'État', 'Tribunal Paritaire des Baux Ruraux',
  'Pôle social du Tribunal Judiciaire', 'Juge de l\'exécution', 'Tribunal de Police', 'Tribunal Correctionnel', 'Arbitrage', 'Autre'];
const _ECH_P_JURIDICTIONS_10 = ['Tribunal Judiciaire', 'Tribunal de Commerce', 'Conseil de Prud\'hommes', 'Cour d\'Appel', 'Cour de Cassation',
  'Tribunal Administratif', 'Cour Administrative d\'Appel', 'Conseil d\'État', 'Arbitrage', 'Autre'];
const _ECH_P_STATUTS_LIT = ['Actif', 'En appel', 'Transactionnel', 'Expertise', 'Instruction', 'Cloture - gagne', 'Cloture - perdu', 'Cloture - transactionnel'];
const _ECH_P_EVENEMENTS = ['Assignation', 'Expertise', 'Audience', 'Jugement', 'Arrêt', 'Appel', 'Pourvoi', 'Transaction', 'Mise en demeure',
  'Référé', 'Ordonnance', 'Conciliation', 'Médiation', 'Arbitrage', 'Clôture', 'Autre'];
const _ECH_P_PRESCRIPTIONS = [
  '""                          → détection automatique (laisser vide en cas de doute)',
  '"Civil"                     → 5 ans, art. 2224 C. civ. (droit commun)',
  '"Commercial"                → 5 ans, art. L110-4 C. com. (obligations entre commerçants)',
  '"Social"                    → 12 mois, art. L1471-1 al. 2 C. trav. (contestation d\'une rupture)',
  '"Pénal"                     → 6 ans, art. 8 C. proc. pén. (délit)',
  '"PI"                        → 5 ans, art. L615-8 CPI (brevet, marque)',
  '"ViceCache"                 → 2 ans depuis la découverte, art. 1648 C. civ. (vices cachés)',
  '"NonConformite"             → 5 ans depuis la découverte, art. 2224 C. civ. (non-conformité d\'une livraison)',
  '"GarantieDecennale"         → 10 ans depuis la réception, art. 1792 C. civ.',
  '"GarantieBiennale"          → 2 ans depuis la réception, art. 1792-3 C. civ.',
  '"GarantieParfaitAchevement" → 1 an depuis la réception, art. 1792-6 C. civ.',
].join('\n');

const _ECH_P_MAP_SOC = [
  '- nom ← raison sociale, société, company, dénomination, name, enseigne',
  '- forme ← forme juridique, type société, statut juridique ; sinon déduite du nom (formes reconnues : ' + _ECH_P_FORMES + ')',
  '- siren ← SIREN, SIRET (ses 9 premiers chiffres), RCS, immatriculation, n° identification',
  '- pays ← pays, country, localisation, siège ; France par défaut',
  '- tags ← catégorie, filiale, branche, secteur, activité, site, département, groupe, division',
  '- stat ← statut, état, active/inactive, en activité',
].join('\n');
const _ECH_P_MAP_CTR = [
  '- titre ← objet, intitulé, libellé, description, contract name, désignation',
  '- type ← type, nature, catégorie ; sinon déduit du titre',
  '- partie ← cocontractant, fournisseur, client, partenaire, prestataire, bailleur, locataire, tiers',
  '- soc ← société, entité interne, filiale concernée (la référence d\'une société de la même réponse quand c\'est possible)',
  '- debut ← début, date début, date de signature, signé le, prise d\'effet, start date',
  '- fin ← fin, date fin, échéance, expiration, terme, end date, date de résiliation',
  '- val ← valeur, montant, prix, budget, amount, HT, TTC, euros (le nombre seul)',
].join('\n');
const _ECH_P_MAP_LIT = [
  '- obj ← objet, affaire, intitulé, dossier, litige, contentieux, désignation',
  '- adv ← adversaire, partie adverse, défendeur, demandeur, opposant, requérant',
  '- jur ← juridiction, tribunal, cour, instance, saisine',
  '- risque ← risque, montant en jeu, enjeu financier, exposition, provision, quantum, réclamation',
  '- niv ← niveau de risque, criticité, priorité, gravité',
  '- stat ← statut, état, phase, avancement',
  '- date ← date ouverture, date saisine, date assignation, ouvert le, enregistré le',
  '- aud ← audience, prochaine audience, date audience, prochain rendez-vous judiciaire',
  '- rg ← n° RG, répertoire général, n° dossier, référence, n° de rôle',
  '- honoraires ← honoraires, frais d\'avocat, frais judiciaires, provision avocat',
  '- date_dec ← date de découverte, date de connaissance, découvert le, constaté le, signalé le ; jamais la date d\'ouverture',
  '- type_presc ← type prescription, nature juridique, fondement',
].join('\n');

const _ECH_P_FORMAT_SOC = `{
  "ref": "SOC-001",     // référence provisoire, SOC-001, SOC-002… sans trou
  "nom": "",            // raison sociale exacte
  "forme": "",          // ${_ECH_P_FORMES}
  "siren": "",          // 9 chiffres sans espace
  "pays": "France",     // pays du siège, France par défaut
  "adresse": "",        // adresse du siège
  "capital": "",        // capital social, nombre seul
  "stat": "Active",     // Active | En liquidation | Dissoute | En sommeil
  "tags": [],           // au plus 3 mots : secteur, groupe, filiale…
  "notes": ""           // autre renseignement utile
}`;
const _ECH_P_FORMAT_CTR = `{
  "ref": "CTR-001",     // référence provisoire, CTR-001, CTR-002… sans trou
  "titre": "",          // intitulé du contrat
  "type": "",           // un des types reconnus
  "partie": "",         // l'autre signataire
  "soc": "",            // référence SOC-… d'une société de la même réponse, ou ""
  "debut": "",          // AAAA-MM-JJ
  "fin": "",            // AAAA-MM-JJ, "" si durée indéterminée
  "preavis": "",        // durée du préavis de non-renouvellement, nombre seul
  "preavis_unite": "jours", // jours | mois
  "tacite": false,      // true si le contrat se renouvelle tacitement
  "val": "",            // valeur en euros, nombre seul
  "stat": "En cours",   // En cours | Expiré | Résilié | Suspendu | En négociation
  "tags": [],           // au plus 3 mots
  "notes": ""           // clauses notables
}`;
const _ECH_P_FORMAT_EV = `{
  "id": "ev-LTG-001-1", // "ev-", la référence du litige, "-" et un numéro d'ordre
  "date": "",           // AAAA-MM-JJ
  "type": "",           // un des types d'événement
  "desc": "",           // ce qui s'est passé, en une phrase
  "auteur": "Import IA" // toujours "Import IA"
}`;
const _ECH_P_FORMAT_LIT = `{
  "ref": "LTG-001",     // référence provisoire, LTG-001, LTG-002… sans trou
  "obj": "",            // objet du litige
  "adv": "",            // partie adverse
  "jur": "",            // une des juridictions reconnues
  "rg": "",             // n° de rôle (RG)
  "aud": "",            // prochaine audience, AAAA-MM-JJ
  "niv": "Modere",      // Critique | Eleve | Modere | Faible ; "Modere" si rien ne l'indique
  "stat": "Actif",      // un des statuts du litige
  "risque": "",         // montant en jeu, nombre seul
  "honoraires": "",     // honoraires engagés, nombre seul
  "date": "",           // date d'ouverture, AAAA-MM-JJ
  "date_dec": "",       // date de découverte des faits, AAAA-MM-JJ
  "type_presc": "",     // type de prescription
  "ctr": "",            // référence CTR-… d'un contrat de la même réponse, ou ""
  "avocat": "",         // avocat ou conseil
  "notes": "",          // éléments utiles au dossier
  "tags": [],           // au plus 3 mots d'un seul mot chacun
  "checks": [],         // toujours []
  "analyse": "",        // toujours ""
  "events": []          // événements de la procédure (format plus bas)
}`;
const _ECH_P_FORMAT_CONS = `{
  "ref": "CONS-001",    // référence provisoire, CONS-001, CONS-002… sans trou
  "obj": "",            // la question posée
  "dem": "",            // qui la pose
  "pri": "Normale",     // Critique | Urgente | Normale
  "date": "",           // date de la demande, AAAA-MM-JJ
  "desc": "",           // contexte et attentes
  "stat": "En cours",   // En attente | En cours | Répondu | Clôturé
  "tags": []            // au plus 3 mots
}`;

const _ECH_P_STAT_SOC = '- Statut : "Active" (par défaut ; « en activité », « actif ») ; "En liquidation" (« liquidation judiciaire », « redressement ») ; "Dissoute" (« radiée », « fermée », « inactive ») ; "En sommeil" (« mise en sommeil »).';
const _ECH_P_STAT_CTR = '- Statut : "En cours", "Expiré", "Résilié", "Suspendu" ou "En négociation". Un contrat dont la date de fin est passée et dont le statut est vide ou "En cours" devient "Expiré".';

const SJ_PROMPTS = {
  soc: _echPrompt('Tu es un expert en droit des sociétés et en saisie de données juridiques. À partir du document fourni, tu extrais chaque société citée et tu rends un tableau JSON de sociétés.', [
    ['FORMAT ATTENDU (un objet par société)', _ECH_P_FORMAT_SOC],
    ['RÈGLES DE MAPPING', _ECH_P_MAP_SOC + '\n' + _ECH_P_STAT_SOC],
    ['RÈGLES DE QUALITÉ', _ECH_P_QUALITE_JSON + '\n' + _ECH_P_MONTANTS],
    ['EXEMPLE DE SORTIE ATTENDUE', '[{"ref":"SOC-001","nom":"Boulangeries Morvan","forme":"SAS","siren":"123456789","pays":"France","adresse":"4 rue des Lilas, 35000 Rennes","capital":"50000","stat":"Active","tags":["agroalimentaire"],"notes":""}]'],
    ['SORTIE', 'Un tableau JSON [ … ] de sociétés, rien d\'autre.\n' + _ECH_P_SORTIE],
  ], 'Voici le document :'),
  ctr: _echPrompt('Tu es un expert en droit des contrats et en saisie de données juridiques. À partir du document fourni, tu extrais chaque contrat et tu rends un tableau JSON de contrats.', [
    ['FORMAT ATTENDU (un objet par contrat)', _ECH_P_FORMAT_CTR],
    ['TYPES CONTRACTUELS RECONNUS', _ECH_P_TYPES_CTR.map((t) => '- ' + t).join('\n')],
    ['RÈGLES DE MAPPING', _ECH_P_MAP_CTR + '\n' + _ECH_P_STAT_CTR],
    ['RÈGLES DE QUALITÉ', _ECH_P_QUALITE_JSON + '\n' + _ECH_P_DATES + '\n' + _ECH_P_MONTANTS],
    ['EXEMPLE DE SORTIE ATTENDUE', '[{"ref":"CTR-001","titre":"Bail des locaux de Rennes","type":"Bail commercial","partie":"SCI Les Tilleuls","soc":"","debut":"2024-01-01","fin":"2032-12-31","preavis":"6","preavis_unite":"mois","tacite":false,"val":"36000","stat":"En cours","tags":["immobilier"],"notes":""}]'],
    ['SORTIE', 'Un tableau JSON [ … ] de contrats, rien d\'autre.\n' + _ECH_P_SORTIE],
  ], 'Voici le document :'),
  lit: _echPrompt('Tu es un expert en contentieux et en procédure civile, commerciale et sociale. À partir du document fourni, tu extrais chaque litige avec les événements de sa procédure et tu rends un tableau JSON de litiges.', [
    ['FORMAT ATTENDU (un objet par litige)', _ECH_P_FORMAT_LIT],
    ['JURIDICTIONS RECONNUES', _ECH_P_JURIDICTIONS.map((j) => '- ' + j).join('\n')],
    ['STATUTS DU LITIGE', _ECH_P_STATUTS_LIT.concat(['Cloture - désistement']).map((s) => '- "' + s + '"').join('\n')],
    ['TYPES DE PRESCRIPTION (champ type_presc)', _ECH_P_PRESCRIPTIONS],
    ['FORMAT D\'UN ÉVÉNEMENT PROCÉDURAL', _ECH_P_FORMAT_EV + '\nTypes d\'événement : ' + _ECH_P_EVENEMENTS.join(', ') + '.\nUn événement par date ou par colonne d\'événement distincte de la source.'],
    ['RÈGLES DE MAPPING', _ECH_P_MAP_LIT],
    ['RÈGLES DE QUALITÉ', _ECH_P_QUALITE_JSON + '\n' + _ECH_P_DATES + '\n' + _ECH_P_MONTANTS + '\n' + _ECH_P_NIVEAUX +
      '\n- Au plus trois tags d\'un seul mot par litige.\n- "checks" vaut toujours [] et "analyse" toujours "".'],
    ['EXEMPLE DE SORTIE', '[{"ref":"LTG-001","obj":"Factures impayées 2025","adv":"Transports Kerbrat","jur":"Tribunal de Commerce","rg":"25/01234","aud":"2026-05-12","niv":"Eleve","stat":"Actif","risque":"84000","honoraires":"","date":"2025-11-03","date_dec":"","type_presc":"Commercial","ctr":"","avocat":"","notes":"","tags":["impayé"],"checks":[],"analyse":"","events":[{"id":"ev-LTG-001-1","date":"2025-11-03","type":"Assignation","desc":"Assignation en paiement","auteur":"Import IA"}]}]'],
    ['SORTIE', 'Un tableau JSON [ … ] de litiges, rien d\'autre.\n' + _ECH_P_SORTIE],
  ], 'Voici le document :'),
  all: _echPrompt('Tu es un expert juriste d\'entreprise et en saisie de données juridiques. À partir du document fourni, tu extrais les sociétés, les contrats, les litiges et les consultations qu\'il contient et tu rends un seul objet JSON.', [
    ['STRUCTURE GLOBALE DU JSON', '{ "soc": [ … ], "ctr": [ … ], "lit": [ … ], "cons": [ … ] }\nUne liste vide [] pour ce que le document ne contient pas.'],
    ['FORMAT SOCIÉTÉ', _ECH_P_FORMAT_SOC],
    ['FORMAT CONTRAT', _ECH_P_FORMAT_CTR + '\nTypes : ' + _ECH_P_TYPES_CTR.slice(0, 12).join(', ') + '.'],
    ['FORMAT LITIGE', _ECH_P_FORMAT_LIT + '\nJuridictions : ' + _ECH_P_JURIDICTIONS_10.join(', ') + '.\nStatuts : ' + _ECH_P_STATUTS_LIT.join(', ') +
      '.\nÉvénements : ' + _ECH_P_FORMAT_EV.replace(/\n\s*/g, ' ') + ' ; types : ' + _ECH_P_EVENEMENTS.join(', ') + '.\ntype_presc : "" ou Civil, Commercial, Social, Pénal, PI, ViceCache, NonConformite, GarantieDecennale, GarantieBiennale, GarantieParfaitAchevement.'],
    ['FORMAT CONSULTATION', _ECH_P_FORMAT_CONS],
    ['RÈGLES DE LIAISON ENTRE ENTITÉS', '- "soc" d\'un contrat : la référence SOC-… d\'une société de la même réponse, ou "".\n- "ctr" d\'un litige : la référence CTR-… d\'un contrat de la même réponse, ou "".\n- Références provisoires SOC-001, CTR-001, LTG-001, CONS-001 à la suite : l\'import les renumérote et récrit les liens.'],
    ['RÈGLES DE QUALITÉ', _ECH_P_QUALITE_JSON + '\n' + _ECH_P_DATES + '\n' + _ECH_P_MONTANTS + '\n' + _ECH_P_NIVEAUX +
      '\n- "checks" vaut toujours [] et "analyse" toujours "".'],
    ['EXEMPLE DE STRUCTURE DE SORTIE', '{"soc":[{"ref":"SOC-001","nom":"Ateliers Le Goff","forme":"SARL","siren":"","pays":"France","adresse":"","capital":"","stat":"Active","tags":[],"notes":""}],"ctr":[{"ref":"CTR-001","titre":"Maintenance des presses","type":"Maintenance","partie":"Presses de l\'Ouest","soc":"SOC-001","debut":"2025-02-01","fin":"2027-01-31","preavis":"","preavis_unite":"jours","tacite":false,"val":"18000","stat":"En cours","tags":[],"notes":""}],"lit":[],"cons":[{"ref":"CONS-001","obj":"Peut-on résilier avant terme ?","dem":"Direction achats","pri":"Normale","date":"2026-01-20","desc":"","stat":"En cours","tags":[]}]}'],
    ['SORTIE', 'Un seul objet JSON { "soc", "ctr", "lit", "cons" }, rien d\'autre.\n' + _ECH_P_SORTIE],
  ], 'Voici le document :'),
};

const _ECH_P_CSV_FORMAT = [
  '- Première ligne : la ligne de titres exactement comme indiquée, en minuscules.',
  '- Séparateur ";" ; les tags d\'une fiche séparés par "," dans leur cellule.',
  '- Une cellule qui contient ";" est écrite entre guillemets doubles.',
  '- Encodage UTF-8 ; une ligne par fiche ; aucune ligne vide, aucun total.',
  '- Rends le CSV brut seul : ni commentaire, ni markdown, ni bloc de code, ni texte autour.',
].join('\n');
const _ECH_P_CSV_TETES = {
  soc: 'ref;nom;forme;siren;pays;tags;stat',
  ctr: 'ref;titre;type;partie;debut;fin;val;stat',
  lit: 'ref;obj;adv;jur;risque;niv;stat;date;date_dec;type_presc',
};
const _ECH_P_NIV_MONTANT = '- Niveau déduit du montant en jeu quand la source n\'en donne pas : plus de 100 000 → "Critique" ; de 50 000 à 100 000 → "Eleve" ; de 10 000 à 50 000 → "Modere" ; moins de 10 000 → "Faible".';
const _ECH_P_DEDOUBLON_CSV = '- Doublons supprimés : même SIREN, ou même nom exact.';

const SJ_PROMPTS_CSV = {
  soc: _echPrompt('Tu es un expert en données d\'entreprise. Tu reformates le CSV fourni en un CSV de sociétés directement importable.', [
    ['FORMAT CSV DE SORTIE', _ECH_P_CSV_TETES.soc + '\nSOC-001;Boulangeries Morvan;SAS;123456789;France;agroalimentaire;Active'],
    ['RÈGLES DE MAPPING', _ECH_P_MAP_SOC + '\n' + _ECH_P_STAT_SOC + '\n- ref : SOC-001, SOC-002… à la suite.\n' + _ECH_P_DEDOUBLON_CSV],
    ['RÈGLES DE FORMATAGE CSV', _ECH_P_CSV_FORMAT],
  ], 'Voici mon fichier :'),
  ctr: _echPrompt('Tu es un expert en gestion contractuelle. Tu reformates le CSV fourni en un CSV de contrats directement importable.', [
    ['FORMAT CSV DE SORTIE', _ECH_P_CSV_TETES.ctr + '\nCTR-001;Bail des locaux de Rennes;Bail commercial;SCI Les Tilleuls;2024-01-01;2032-12-31;36000;En cours'],
    ['RÈGLES DE MAPPING', _ECH_P_MAP_CTR + '\n- ref : CTR-001, CTR-002… à la suite.'],
    ['TYPES CONTRACTUELS', _ECH_P_TYPES_CTR.slice(0, 12).map((t) => '- ' + t).join('\n')],
    ['CONVERSION DES DATES', _ECH_P_DATES],
    ['CONVERSION DES MONTANTS', _ECH_P_MONTANTS],
    ['LOGIQUE DE STATUT AUTO', _ECH_P_STAT_CTR],
    ['RÈGLES DE FORMATAGE CSV', _ECH_P_CSV_FORMAT],
  ], 'Voici mon fichier :'),
  lit: _echPrompt('Tu es un expert en contentieux. Tu reformates le CSV fourni en un CSV de litiges directement importable.', [
    ['FORMAT CSV DE SORTIE', _ECH_P_CSV_TETES.lit + '\nLTG-001;Factures impayées 2025;Transports Kerbrat;Tribunal de Commerce;84000;Eleve;Actif;2025-11-03;;Commercial'],
    ['RÈGLES DE MAPPING', _ECH_P_MAP_LIT + '\n- ref : LTG-001, LTG-002… à la suite.\n' + _ECH_P_DATES + '\n' + _ECH_P_MONTANTS],
    ['VALEURS EXACTES OBLIGATOIRES', '- jur : ' + _ECH_P_JURIDICTIONS.join(', ') + '.\n- stat : ' + _ECH_P_STATUTS_LIT.join(', ') + '.\n' + _ECH_P_NIVEAUX + '\n' + _ECH_P_NIV_MONTANT + '\n- type_presc :\n' + _ECH_P_PRESCRIPTIONS],
    ['RÈGLES DE FORMATAGE CSV', _ECH_P_CSV_FORMAT],
  ], 'Voici mon fichier :'),
};

const _ECH_P_EXCEL_MAPPING = '- Les colonnes peuvent porter n\'importe quel nom et venir dans n\'importe quel ordre : reconnais-les par leur sens, d\'après les correspondances ci-dessous.\n- Une cellule fusionnée vaut pour chaque ligne qu\'elle couvre ; les en-têtes sur deux lignes sont lus ensemble.';
const _ECH_P_EXCEL_DATES = _ECH_P_DATES + '\n- Un mois seul donne son premier jour (« mars 2026 » → 2026-03-01) ; une année seule son 1er janvier (« 2026 » → 2026-01-01).';

const SJ_PROMPTS_EXCEL = {
  soc: _echPrompt('Tu es un expert en extraction de données Excel. Tu lis le classeur fourni et tu génères un CSV de sociétés prêt à importer.', [
    ['CSV DE SORTIE ATTENDU', _ECH_P_CSV_TETES.soc],
    ['MAPPING INTELLIGENT DES COLONNES', _ECH_P_EXCEL_MAPPING + '\n' + _ECH_P_MAP_SOC + '\n- nom ← aussi « client », « raison sociale complète », « entité ».\n' + _ECH_P_STAT_SOC],
    ['GESTION DES CAS COMPLEXES EXCEL', '- Toutes les feuilles pertinentes du classeur sont traitées.\n- Lignes vides ou presque vides, titres de section, sous-totaux et totaux ignorés.\n' + _ECH_P_DEDOUBLON_CSV + '\n- Un SIRET de 14 chiffres donne ses 9 premiers chiffres.'],
    ['RÈGLES DE FORMATAGE CSV', _ECH_P_CSV_FORMAT],
  ], 'Voici mon fichier Excel :'),
  ctr: _echPrompt('Tu es un expert en extraction de données Excel et en gestion contractuelle. Tu lis le classeur fourni et tu génères un CSV de contrats prêt à importer.', [
    ['CSV DE SORTIE ATTENDU', _ECH_P_CSV_TETES.ctr],
    ['MAPPING INTELLIGENT DES COLONNES', _ECH_P_EXCEL_MAPPING + '\n' + _ECH_P_MAP_CTR + '\n- type ← aussi « famille », « catégorie d\'achat » ; types : ' + _ECH_P_TYPES_CTR.slice(0, 12).join(', ') + '.'],
    ['CONVERSION COMPLÈTE DES DATES', _ECH_P_EXCEL_DATES],
    ['CONVERSION COMPLÈTE DES MONTANTS', _ECH_P_MONTANTS + '\n- Un montant mensuel ou annuel est rendu tel qu\'écrit, sans recalcul.'],
    ['LOGIQUE DE STATUT AUTOMATIQUE', _ECH_P_STAT_CTR],
    ['RÈGLES DE FORMATAGE CSV', _ECH_P_CSV_FORMAT],
  ], 'Voici mon fichier Excel :'),
  lit: _echPrompt('Tu es un expert en extraction de données Excel et en contentieux. Tu lis le classeur fourni et tu génères un CSV de litiges prêt à importer.', [
    ['CSV DE SORTIE ATTENDU', _ECH_P_CSV_TETES.lit],
    ['MAPPING INTELLIGENT DES COLONNES', _ECH_P_EXCEL_MAPPING + '\n' + _ECH_P_MAP_LIT + '\n- adv ← aussi « contre », « partie », « tiers ».'],
    ['JURIDICTIONS — LISTE EXACTE', _ECH_P_JURIDICTIONS.map((j) => '- ' + j).join('\n')],
    ['GESTION DES CAS COMPLEXES', '- Toutes les feuilles pertinentes du classeur sont traitées.\n- Lignes vides, titres de section et totaux ignorés.\n' + _ECH_P_EXCEL_DATES + '\n' + _ECH_P_MONTANTS + '\n' + _ECH_P_NIVEAUX + '\n' + _ECH_P_NIV_MONTANT + '\n- stat : ' + _ECH_P_STATUTS_LIT.join(', ') + '.'],
    ['RÈGLES DE FORMATAGE CSV', _ECH_P_CSV_FORMAT],
  ], 'Voici mon fichier Excel :'),
};

// Cartes de la page : onglets, boîte du prompt montré, « Copier le prompt » et son avis « Copié ! ».
function _echCartePrompts(carteId, table, delai) {
  const carte = document.getElementById(carteId);
  if (!carte) return;
  const boite = carte.querySelector('.prompt-box');
  const avis = carte.querySelector('.prompt-copie');
  let choisi = 'soc';
  const montrer = (cle) => {
    choisi = cle;
    carte.querySelectorAll('[data-prompt]').forEach((b) => {
      const actif = b.getAttribute('data-prompt') === cle;
      b.classList.toggle('active', actif);
      b.setAttribute('aria-selected', actif ? 'true' : 'false');
    });
    if (boite) boite.textContent = table[cle] || '';
  };
  carte.querySelectorAll('[data-prompt]').forEach((b) => b.addEventListener('click', () => montrer(b.getAttribute('data-prompt'))));
  const copier = carte.querySelector('.prompt-copier');
  if (copier) {
    copier.addEventListener('click', () => {
      _echCopierTexte(table[choisi] || '').then(() => {
        if (!avis) return;
        avis.hidden = false;
        clearTimeout(avis._echMinuterie);
        avis._echMinuterie = setTimeout(() => { avis.hidden = true; }, 2000);
      }, () => {});
    });
  }
  setTimeout(() => montrer(choisi), delai);
}

sjAuDemarrage(function () {
  _echCartePrompts('prompts-json', SJ_PROMPTS, 500);
  _echCartePrompts('prompts-csv', SJ_PROMPTS_CSV, 600);
  _echCartePrompts('prompts-excel', SJ_PROMPTS_EXCEL, 700);
});
