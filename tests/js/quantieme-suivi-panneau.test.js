// Règles du panneau « Mon dossier » de Dodevozez : refus de déplacement, réancrage à la suppression,
// identifiants des étapes ajoutées, statut, barre d'actions et bande d'avancement. TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme-referentiel.js', 'pages/quantieme/calendrier.js', 'pages/quantieme/moteur.js',
  'pages/quantieme/outils.js', 'pages/quantieme/app.js', 'pages/quantieme/points.js', 'pages/quantieme/panneau.js'], {});

const etape = (id, depuis, libelle = id) => ({ id, depuis, libelle });

test('déplacements : une étape reste après celle dont elle part', () => {
  const etapes = [etape('a', ''), etape('b', 'a', 'Dépend de a, un libellé de plus de trente caractères'), etape('c', ''), etape('d', 'c')];
  const msg = '« Dépend de a, un libellé de plu » part de cette étape : elle doit rester après.';
  const cas = [  // index, sens, refus attendu
    [1, -1, msg], [0, 1, msg], [2, -1, null], [1, 1, null], [3, -1, '« d » part de cette étape : elle doit rester après.'],
    [2, 1, '« d » part de cette étape : elle doit rester après.'], [0, -1, null], [3, 1, null],
  ];
  for (const [i, sens, attendu] of cas) assert.equal(C.Quantieme.refusDeplacement(etapes, i, sens), attendu, `${i} ${sens}`);
  // La base après réponses (_depuis) compte aussi.
  assert.match(C.Quantieme.refusDeplacement([etape('a', ''), { ...etape('b', ''), _depuis: 'a' }], 1, -1), /« b » part/);
});

test('suppression : les étapes qui partaient de l’étape supprimée partent du déclencheur', () => {
  const etapes = [etape('a', ''), etape('b', 'a'), etape('c', 'a'), etape('d', 'b')];
  const reste = C.Quantieme.retirerEtape(etapes, 'a');
  assert.deepEqual(reste.map((e) => [e.id, e.depuis]), [['b', ''], ['c', ''], ['d', 'b']]);
});

test('étapes ajoutées et dupliquées : valeurs de départ, identifiants jamais en double', () => {
  const etapes = [etape('opp', '')];
  const t = 1772445600000;
  const n = C.Quantieme.nouvelleEtape(etapes, t);
  assert.equal(n.id, 'perso-' + t.toString(36));
  assert.deepEqual([n.libelle, n.delai, n.unite, n.depuis, n.texte, n.nature, n.reporteOuvrable, n.exporte, n.visible],
    ['Nouvelle étape', 1, 'mois', '', 'À compléter', 'imperatif', true, true, true]);
  etapes.push(n);
  assert.equal(C.Quantieme.nouvelleEtape(etapes, t).id, n.id + '-1');  // deux clics dans la même milliseconde
  const source = { ...etape('opp', ''), dateFixee: '2026-04-01', pieces: ['x'], fait: true, _date: new Date() };
  const d = C.Quantieme.etapeDupliquee(source, etapes, t);
  assert.deepEqual([d.id, d.libelle, d.dateFixee, d.fait, '_date' in d], ['opp-' + t.toString(36), 'opp (copie)', '', true, false]);
  d.pieces.push('y');
  assert.deepEqual(source.pieces, ['x']);
  assert.deepEqual([...C.Quantieme.lignesPieces('  a \r\n\n b\rc  \n')], ['a', 'b', 'c']);
});

test('statut, barre d’actions et bande d’avancement sur un dossier ipayer', () => {
  const a = { procedure: C.Quantieme.copieProcedure(C.procedureParId ? C.procedureParId('ipayer') : C.PROCEDURES.find((p) => p.id === 'ipayer')),
    depart: new Date(2026, 2, 2, 9), reponses: {}, dossier: '', carnet: '', distance: 0, alsace: false };
  const calc = () => { a.echeances = C.Quantieme.calculerEcheances(a.procedure, a.depart, C.Quantieme.optionsCalcul(a)); };
  calc();
  const auj = new Date(2026, 3, 2, 10);  // le jour de la première échéance
  assert.deepEqual([...a.echeances.map((x) => C.Quantieme.statut(x, auj).texte)], ["Aujourd'hui", 'J − 32']);
  assert.equal(C.Quantieme.statut(a.echeances[0], new Date(2026, 3, 3, 8)).texte, 'En retard');
  const sans = (h) => String(h).replace(/<[^>]+>/g, '').replace(/&#39;/g, "'");
  assert.equal(sans(C.Quantieme.texteBarreActions(a, false, true, auj)), "2 échéances retenues pour l'export · nommez le dossier dans « Mon dossier »");
  assert.equal(sans(C.Quantieme.texteBarreActions(a, true, false, auj)), "2 échéances retenues pour l'export · pas encore enregistré · l'enregistrer");
  a.dossier = '  <Martin>  ';
  a.carnet = ' \n ';
  a.procedure.etapes[0].fait = true;
  a.procedure.etapes[0].faitLe = '2026-04-01';
  a.procedure.etapes[1].exporte = false;
  calc();
  const h = C.Quantieme.texteBarreActions(a, true, true, auj);
  assert.match(String(h), /^<b>&lt;Martin&gt;<\/b> · /);
  assert.equal(sans(h), "&lt;Martin&gt; · 1 échéance retenue pour l'export · 1 accomplie · ⬤ modifications non enregistrées");
  assert.equal(sans(C.Quantieme.texteBarreActions(a, false, true, auj)), "&lt;Martin&gt; · 1 échéance retenue pour l'export · 1 accomplie");
  assert.equal(C.Quantieme.statut(a.echeances[0], auj).texte, 'Accompli le mer. 01 avril 2026');
  const b = C.Quantieme.texteBandeauSuivi(a, new Date(2026, 5, 1));
  assert.deepEqual([b.pct, sans(b.html)], [50, '1 / 2 étapes accomplies · 1 en retard']);
  a.procedure.etapes[1].fait = true;
  assert.equal(sans(C.Quantieme.texteBandeauSuivi(a, auj).html), '2 / 2 étapes accomplies · dossier à jour');
});
