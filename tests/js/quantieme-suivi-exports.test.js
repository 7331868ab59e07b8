// Les textes qui sortent un dossier de Dodevozez : fichier iCalendar, CSV, note Markdown, liste des
// pièces. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js',
  'pages/quantieme/points.js', 'pages/agenda-ics.js', 'pages/ecriture-csv.js', 'pages/quantieme/exports.js']);

const MAINTENANT = new Date(Date.UTC(2026, 5, 19, 12, 30, 5));  // vendredi 19 juin 2026, 14 h 30 à Paris

// Un dossier calculé de la table, comme le dossier ouvert de la page.
function dossier(id, depart, reglages = {}) {
  const procedure = C.Quantieme.copieProcedure(C.procedureParId(id));
  if (reglages.etapes) reglages.etapes(procedure.etapes);
  const reponses = reglages.reponses || {};
  const echeances = C.Quantieme.calculerEcheances(procedure, depart, { alsace: false, distanceMois: reglages.distance || 0, reponses });
  return {
    procedure, depart, echeances, reponses, dossier: reglages.nom || '', carnet: reglages.carnet || '',
    piecesCochees: new Set(reglages.coches || []),
  };
}

const refereLib = (reglages) => dossier('refere-lib', new Date(2026, 5, 19, 14, 0), reglages);
const deplier = (t) => t.replace(/\r\n /g, '');
const lignesICS = (d) => deplier(C.Quantieme.texteICS(d, MAINTENANT).texte.replace(/^\uFEFF/, '')).split('\r\n');

test('iCalendar : lignes exactes du référé-liberté du vendredi 19 juin 2026 à 14 h', () => {
  const d = refereLib({ nom: 'Martin, c/ Préfet; \\ 2' });
  const t = C.Quantieme.texteICS(d, MAINTENANT).texte;
  assert.ok(t.startsWith('\uFEFFBEGIN:VCALENDAR\r\n'));
  assert.ok(t.endsWith('END:VCALENDAR\r\n'));
  assert.equal(t.replace(/\r\n/g, '').includes('\r'), false, 'aucun CR isolé');
  assert.equal(t.replace(/\r\n/g, '').includes('\n'), false, 'aucun LF isolé');
  // Procédure, nom nettoyé et son empreinte FNV-1a (« martin, c/ préfet; \ 2 »), puis l'étape.
  const uid = (etape) => 'UID:refere-lib-martin-c-pr-fet-2-cbe60673-' + etape + '@quantieme';
  const prefixe = 'Martin c/ Préfet  2 — ';
  const description = (fondement, note, pieces) => 'DESCRIPTION:Référé-liberté — décompte horaire\\n' +
    "Déclencheur : Heure d'enregistrement de la requête — ven. 19 juin 2026\\nFondement : " + fondement + '\\n' +
    'Note : ' + note + '\\nPièces et diligences :\\n' + pieces.map((p) => '  - ' + p).join('\\n') +
    '\\nDélai impératif.\\nCalcul indicatif — à vérifier au regard des textes et des actes du dossier.';
  const attendu = [
    'BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Riveroded//Delais de procedure//FR', 'CALSCALE:GREGORIAN',
    'METHOD:PUBLISH', 'X-WR-CALNAME:' + prefixe + 'délais',
    'BEGIN:VEVENT', uid('ord'), 'DTSTAMP:20260619T123005Z',
    'DTSTART:20260621T140000', 'DTEND:20260621T150000',
    'SUMMARY:' + prefixe + '[Délai] Ordonnance du juge des référés',
    description('art. L.521-2 CJA', 'Le juge se prononce dans un délai de quarante-huit heures \\; la requête doit ' +
      "justifier de l'urgence et d'une atteinte grave et manifestement illégale à une liberté fondamentale.",
    ['Requête en référé-liberté', 'Décision ou agissement contesté', "Justificatifs de l'urgence"]),
    'CATEGORIES:Contentieux administratif', 'TRANSP:TRANSPARENT', 'CLASS:PRIVATE',
    'BEGIN:VALARM', 'ACTION:DISPLAY', 'DESCRIPTION:Échéance : Ordonnance du juge des référés', 'TRIGGER:-PT2H',
    'END:VALARM', 'END:VEVENT',
    'BEGIN:VEVENT', uid('appel'), 'DTSTAMP:20260619T123005Z',
    'DTSTART;VALUE=DATE:20260707', 'DTEND;VALUE=DATE:20260708',
    'SUMMARY:' + prefixe + "[Délai] Appel devant le Conseil d'État",
    description('art. L.523-1 CJA', "Quinze jours à compter de la notification de l'ordonnance \\; le juge des " +
      "référés du Conseil d'État statue dans les quarante-huit heures. Si l'ordonnance a été notifiée plus tard\\, " +
      "fixez la date de l'étape précédente.", ['Ordonnance notifiée', "Requête d'appel"]),
    'CATEGORIES:Contentieux administratif', 'TRANSP:TRANSPARENT', 'CLASS:PRIVATE',
    'BEGIN:VALARM', 'ACTION:DISPLAY', "DESCRIPTION:Échéance : Appel devant le Conseil d'État", 'TRIGGER:-P7D',
    'END:VALARM', 'END:VEVENT', 'END:VCALENDAR', '',
  ];
  assert.deepEqual(deplier(t.slice(1)).split('\r\n'), attendu);
  assert.equal(C.Quantieme.nomFichierICS(d), 'martin-c-pr-fet-2-quantieme-refere-lib-20260619.ics');
  assert.equal(C.Quantieme.texteICS(d, MAINTENANT).nombre, 2);
});

test('iCalendar : sans nom, le calendrier porte le nom de la procédure', () => {
  const d = refereLib();
  assert.equal(lignesICS(d)[5], 'X-WR-CALNAME:Dodevozez — Référé-liberté — décompte horaire');
  assert.equal(lignesICS(d)[11], 'SUMMARY:[Délai] Ordonnance du juge des référés');
  assert.equal(C.Quantieme.nomFichierICS(d), 'quantieme-refere-lib-20260619.ics');
});

test('iCalendar : UID stables d’un export à l’autre, propres au dossier et à l’étape', () => {
  const uids = (d, quand = MAINTENANT) => C.Quantieme.texteICS(d, quand).texte.split('\r\n').filter((l) => l.startsWith('UID:'));
  const avant = uids(refereLib({ nom: 'Dupont c/ SCI' }));
  assert.equal(new Set(avant).size, avant.length, 'une étape, un UID');
  // Ré-export plus tard, date de départ changée, nom en d'autres capitales : mêmes événements.
  const apres = dossier('refere-lib', new Date(2026, 5, 22, 9, 0), { nom: 'DUPONT c/ sci' });
  assert.deepEqual(uids(apres, new Date(Date.UTC(2026, 6, 1))), avant);
  // Deux noms que le nettoyage confondrait, deux dossiers sans nom à deux dates : distincts.
  assert.notDeepEqual(uids(refereLib({ nom: 'Dupont, c/ SCI' })), avant);
  assert.notDeepEqual(uids(refereLib({ nom: 'Dupont; c/ SCI' })), uids(refereLib({ nom: 'Dupont, c/ SCI' })));
  const sansNom = uids(refereLib());
  assert.deepEqual(sansNom, ['UID:refere-lib-sans-nom-20260619-ord@quantieme', 'UID:refere-lib-sans-nom-20260619-appel@quantieme']);
  assert.notDeepEqual(uids(dossier('refere-lib', new Date(2026, 5, 22, 9, 0))), sansNom);
  // La forme des UID de Zezevovovo : lettres, chiffres, « _ . - », puis l'outil après « @ ».
  for (const l of avant.concat(uids(refereLib({ nom: 'Éé <img src=x onerror=alert(1)> ✓' })))) {
    assert.match(l, /^UID:[A-Za-z0-9_.-]+@quantieme$/);
  }
});

test('iCalendar : pliage à 75 octets sans couper un caractère', () => {
  const ligne = 'SUMMARY:' + 'é'.repeat(100);
  const plie = C.Quantieme.plierICS(ligne);
  const morceaux = plie.split('\r\n');
  assert.ok(morceaux.length > 1);
  morceaux.forEach((m, i) => {
    assert.ok(Buffer.byteLength(m) <= 75, 'morceau ' + i + ' : ' + Buffer.byteLength(m) + ' octets');
    if (i > 0) assert.equal(m[0], ' ');
    assert.ok(!m.includes('\uFFFD'));
  });
  // 8 octets d'en-tête + 33 « é » = 74 : le 34e dépasserait 75 ; ensuite l'espace + 37 « é » (74 octets).
  assert.equal(morceaux[0], 'SUMMARY:' + 'é'.repeat(33));
  assert.equal(morceaux[1], ' ' + 'é'.repeat(37));
  assert.equal(plie.replace(/\r\n /g, ''), ligne);
  assert.equal(C.Quantieme.plierICS('x'.repeat(75)), 'x'.repeat(75));
  assert.equal(C.Quantieme.plierICS('x'.repeat(76)), 'x'.repeat(75) + '\r\n x');
  // Un caractère de quatre octets reste entier.
  const emoji = C.Quantieme.plierICS('A'.repeat(73) + '😀');
  assert.equal(emoji, 'A'.repeat(73) + '\r\n 😀');

  // Un titre de 100 caractères accentués, dans le fichier entier.
  const d = refereLib({ etapes: (etapes) => { etapes[0].libelle = 'é'.repeat(100); } });
  const brut = C.Quantieme.texteICS(d, MAINTENANT).texte.slice(1);
  for (const l of brut.split('\r\n')) assert.ok(Buffer.byteLength(l) <= 75, l);
  assert.ok(lignesICS(d).includes('SUMMARY:[Délai] ' + 'é'.repeat(100)));
});

test('iCalendar : échappement, retours chariot compris', () => {
  const cas = [
    ['a,b;c\\d', 'a\\,b\\;c\\\\d'],
    ['ligne 1\nligne 2', 'ligne 1\\nligne 2'],
    ['ligne 1\r\nligne 2', 'ligne 1\\nligne 2'],
    ['ligne 1\rligne 2', 'ligne 1\\nligne 2'],
    ['\\n déjà là', '\\\\n déjà là'],
    // Un caractère de contrôle rendrait la ligne de contenu invalide : retiré (la tabulation reste).
    ['a\u0001b\u007fc\td', 'abc\td'],
  ];
  for (const [entree, sortie] of cas) assert.equal(C.Quantieme.echapperICS(entree), sortie, JSON.stringify(entree));
  const d = refereLib({ etapes: (etapes) => { etapes[0].note = 'reçue\r\nde loin\rvoilà'; } });
  const brut = C.Quantieme.texteICS(d, MAINTENANT).texte;
  assert.equal(brut.replace(/\r\n/g, '').includes('\r'), false);
  assert.ok(lignesICS(d).some((l) => l.includes('Note : reçue\\nde loin\\nvoilà\\n')));
});

test('iCalendar : genres, étapes retenues et dossier vide', () => {
  const genre = (e) => C.Quantieme.genreICS({ libelle: 'x', nature: 'imperatif', ...e }).etiquette;
  assert.deepEqual(
    [genre({}), genre({ charge: 'tiers' }), genre({ _autre: true }), genre({ nature: 'indicatif', plancher: true }),
      genre({ libelle: 'Entretien au plus tôt' }), genre({ nature: 'indicatif' })],
    ['[Délai] ', '[À surveiller] ', '[À surveiller] ', '[Pas avant] ', '[Pas avant] ', '[Repère] ']);
  const sansExport = refereLib({ etapes: (etapes) => { etapes[1].exporte = false; } });
  assert.equal(C.Quantieme.texteICS(sansExport, MAINTENANT).nombre, 1);
  assert.equal(C.Quantieme.lignesCSVDossier(sansExport, MAINTENANT).length, 2, 'le CSV garde l’étape non exportée');
  const aucune = refereLib({ etapes: (etapes) => { etapes.forEach((e) => { e.exporte = false; }); } });
  assert.equal(C.Quantieme.texteICS(aucune, MAINTENANT), null);
  // Une étape en attente d'une réponse du cas ne part pas vers l'agenda.
  const attente = refereLib({ etapes: (etapes) => { etapes[1].si = 'q:a'; } });
  attente.procedure.questions = [{ id: 'q', texte: '?', options: [{ id: 'a', libelle: 'A' }, { id: 'b', libelle: 'B' }] }];
  assert.equal(C.Quantieme.texteICS(attente, MAINTENANT).nombre, 1);
  assert.equal(C.Quantieme.texteMarkdown(attente).includes("Appel devant le Conseil d'État"), true);
});

test('CSV : en-tête, guillemets, formules neutralisées', () => {
  const cas = [
    ['simple', 'simple'], ['a;b', '"a;b"'], ['dit "non"', '"dit ""non"""'], ['deux\nlignes', '"deux\nlignes"'],
    ['=SOMME(A1)', "'=SOMME(A1)"], ['+33 1', "'+33 1"], ['-2', "'-2"], ['@moi', "'@moi"],
    ['=1;2', "\"'=1;2\""], [undefined, ''], [null, ''], ['J − 3', 'J − 3'],
  ];
  for (const [entree, sortie] of cas) assert.equal(C.Quantieme.champCSV(entree), sortie, JSON.stringify(entree));
  const t = C.Quantieme.texteCSV([['a', 'b;c'], ['d', 'e']]);
  assert.equal(t, '\uFEFFDate;Jour;Dossier;Procédure;Étape;Fondement;Nature;Pièces;Statut\r\na;"b;c"\r\nd;e');
});

test('CSV du dossier : colonnes et statuts', () => {
  const d = refereLib({ nom: '  =Dupont  ', etapes: (etapes) => { etapes[0].fait = true; etapes[0].faitLe = '2026-06-20'; } });
  const lignes = C.Quantieme.lignesCSVDossier(d, new Date(2026, 5, 19, 15));
  assert.deepEqual([...lignes[0]], ['dim. 21 juin 2026', 'dimanche', '=Dupont', 'Référé-liberté — décompte horaire',
    'Ordonnance du juge des référés', 'art. L.521-2 CJA', 'Impératif',
    "Requête en référé-liberté / Décision ou agissement contesté / Justificatifs de l'urgence",
    'Accompli le sam. 20 juin 2026']);
  assert.equal(lignes[1][8], 'J − 18');
  assert.ok(C.Quantieme.texteCSV(lignes).includes(";'=Dupont;"));
  const statut = (maintenant) => C.Quantieme.lignesCSVDossier(refereLib(), maintenant)[1][8];
  assert.equal(statut(new Date(2026, 6, 7, 20)), "Aujourd'hui");
  assert.equal(statut(new Date(2026, 6, 8, 0, 5)), 'En retard');
  assert.equal(C.Quantieme.lignesCSVDossier(refereLib(), MAINTENANT)[0][2], '—');
  assert.equal(C.Quantieme.nomFichierCSVDossier(d, MAINTENANT), '-dupont-echeances-2026-06-19.csv');
  assert.equal(C.Quantieme.nomFichierCSVDossier(refereLib(), MAINTENANT), 'echeances-2026-06-19.csv');
  assert.equal(C.Quantieme.nomFichierCSVAgenda(MAINTENANT), 'agenda-2026-06-19.csv');
  const agenda = C.Quantieme.lignesCSVAgenda([
    { date: new Date(2026, 5, 10, 9), jours: -9, etape: { libelle: 'A', texte: 'art. 1', nature: 'indicatif' },
      dossier: '', procedure: 'P' },
  ]);
  assert.deepEqual([...agenda[0]], ['mer. 10 juin 2026', 'mercredi', 'Sans référence', 'P', 'A', 'art. 1', 'Indicatif', '', 'En retard']);
});

test('Markdown : forme de la note', () => {
  const d = refereLib({
    nom: 'Martin', carnet: '  Appeler le greffe.\n', coches: ['ord|1'],
    etapes: (etapes) => { etapes[0].fait = true; },
  });
  const md = C.Quantieme.texteMarkdown(d);
  const lignes = md.split('\n');
  assert.deepEqual(lignes.slice(0, 7), [
    '# Martin — Référé-liberté — décompte horaire', '',
    "**Heure d'enregistrement de la requête** : ven. 19 juin 2026 à 14 h 00", '',
    '## Échéances', '',
    '- [x] **dim. 21 juin 2026** — Ordonnance du juge des référés (art. L.521-2 CJA, impératif)',
  ]);
  assert.ok(lignes[7].startsWith('  - *Le juge se prononce') && lignes[7].endsWith('fondamentale.*'));
  assert.deepEqual(lignes.slice(8, 11), ['  - [ ] Requête en référé-liberté', '  - [x] Décision ou agissement contesté',
    "  - [ ] Justificatifs de l'urgence"]);
  assert.equal(lignes[11], "- [ ] **mar. 07 juil. 2026** — Appel devant le Conseil d'État (art. L.523-1 CJA, impératif, franc)");
  assert.deepEqual(lignes.slice(-7), ['', '## Carnet', '', 'Appeler le greffe.', '', '---',
    '*Calculs indicatifs — à vérifier au regard des textes et des actes du dossier.*']);
  assert.equal(md.endsWith('\n'), false);
  // Sans nom ni carnet : pas de tiret dans le titre, pas de section Carnet.
  const nu = C.Quantieme.texteMarkdown(refereLib());
  assert.ok(nu.startsWith('# Référé-liberté — décompte horaire\n'));
  assert.equal(nu.includes('## Carnet'), false);
});

test('liste des pièces', () => {
  const d = refereLib({ coches: ['appel|0'] });
  assert.equal(C.Quantieme.texteListePieces(d), [
    'Référé-liberté — décompte horaire', "Heure d'enregistrement de la requête : ven. 19 juin 2026", '',
    'dim. 21 juin 2026 — Ordonnance du juge des référés  (art. L.521-2 CJA)',
    '  [ ] Requête en référé-liberté', '  [ ] Décision ou agissement contesté', "  [ ] Justificatifs de l'urgence", '',
    "mar. 07 juil. 2026 — Appel devant le Conseil d'État  (art. L.523-1 CJA)",
    '  [x] Ordonnance notifiée', "  [ ] Requête d'appel", '',
  ].join('\n'));
});
