// Le calendrier de procédure de Dodevozez, chargé tel qu'il est livré. À lancer avec TZ=Europe/Paris.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const Feries = require('date-holidays');
const { charger } = require('./charger.js');

const C = charger(['pages/quantieme/calendrier.js']);
const { cle } = C.Quantieme;

// 'AAAA-MM-JJ' ou 'AAAA-MM-JJ HH:MM' → date locale
function d(texte) {
  const [j, h] = texte.split(' ');
  const [a, m, q] = j.split('-').map(Number);
  const [hh, mi] = h ? h.split(':').map(Number) : [0, 0];
  return new Date(a, m - 1, q, hh, mi);
}
const jourHeure = (x) => `${cle(x)} ${String(x.getHours()).padStart(2, '0')}:${String(x.getMinutes()).padStart(2, '0')}`;

test('le fuseau des tests est Europe/Paris', () => {
  assert.equal(Intl.DateTimeFormat().resolvedOptions().timeZone, 'Europe/Paris');
});

test('Pâques : les années connues et 1900 à 2300 contre date-holidays', () => {
  const connues = { 2024: '2024-03-31', 2025: '2025-04-20', 2026: '2026-04-05', 2027: '2027-03-28' };
  for (const [an, attendu] of Object.entries(connues)) assert.equal(cle(C.Quantieme.dimanchePaques(Number(an))), attendu, an);
  const fr = new Feries('FR');
  for (let an = 1900; an <= 2300; an++) {
    const lundi = fr.getHolidays(an).find((h) => h.name === 'Lundi de Pâques');
    const paques = d(lundi.date.slice(0, 10));
    paques.setDate(paques.getDate() - 1);
    const calcule = C.Quantieme.dimanchePaques(an);
    assert.equal(cle(calcule), cle(paques), String(an));
    assert.equal(calcule.getHours(), 0, `${an} à minuit`);
  }
});

test('fériés de métropole et d’Alsace-Moselle de 1900 à 2300 contre date-holidays', () => {
  const regimes = [[false, new Feries('FR')], [true, new Feries('FR', '57')]];
  for (const [alsace, ref] of regimes) {
    for (let an = 1900; an <= 2300; an++) {
      const attendus = [...new Set(ref.getHolidays(an).filter((h) => h.type === 'public')
        .map((h) => h.date.slice(0, 10)))].sort();
      const table = C.Quantieme.joursFeries(an, alsace);
      assert.deepEqual([...table.keys()].sort(), attendus, `${an} ${alsace ? 'Alsace-Moselle' : 'métropole'}`);
      for (const k of table.keys()) assert.equal(C.Quantieme.estFerie(d(k), alsace), true, k);
    }
  }
});

test('table des fériés : noms, ordre, collisions et régimes séparés', () => {
  const t2026 = C.Quantieme.joursFeries(2026, false);
  assert.deepEqual([...t2026.entries()].map(([k, v]) => [k, v]), [
    ['2026-01-01', "Jour de l'an"], ['2026-04-06', 'Lundi de Pâques'], ['2026-05-01', 'Fête du Travail'],
    ['2026-05-08', 'Victoire 1945'], ['2026-05-14', 'Ascension'], ['2026-05-25', 'Lundi de Pentecôte'],
    ['2026-07-14', 'Fête nationale'], ['2026-08-15', 'Assomption'], ['2026-11-01', 'Toussaint'],
    ['2026-11-11', 'Armistice 1918'], ['2026-12-25', 'Noël'],
  ]);
  const am = C.Quantieme.joursFeries(2026, true);
  assert.equal(am.size, 13);
  assert.equal(am.get('2026-04-03'), 'Vendredi saint');
  assert.equal(am.get('2026-12-26'), 'Saint-Étienne');
  assert.equal(t2026.has('2026-04-03'), false, 'le cache ne mêle pas les régimes');
  assert.equal(C.Quantieme.estFerie(d('2026-04-03'), false), false);
  assert.equal(C.Quantieme.estFerie(d('2026-04-03 15:30'), true), true, "l'heure ne compte pas");
  // Ascension le 1er mai (2008) et le 8 mai (2059) : le nom de l'Ascension l'emporte, 10 jours distincts
  for (const [an, jour] of [[2008, '2008-05-01'], [2059, '2059-05-08']]) {
    const t = C.Quantieme.joursFeries(an, false);
    assert.equal(t.size, 10, String(an));
    assert.equal(t.get(jour), 'Ascension', String(an));
  }
  assert.equal(C.Quantieme.joursFeries(2026, false), t2026, 'construite une seule fois');
});

test('jour chômé : samedi, dimanche, férié du régime', () => {
  const cas = [
    ['2027-05-01', false, true, 'samedi 1er mai'],
    ['2026-06-09', false, false, 'mardi ordinaire'],
    ['2026-06-13', false, true, 'samedi'],
    ['2026-06-14', false, true, 'dimanche'],
    ['2026-12-26', false, true, 'samedi 26 décembre'],
    ['2025-12-26', false, false, 'vendredi 26 décembre en métropole'],
    ['2025-12-26', true, true, 'Saint-Étienne en Alsace-Moselle'],
  ];
  for (const [jour, alsace, attendu, pourquoi] of cas) assert.equal(C.Quantieme.estChome(d(jour), alsace), attendu, pourquoi);
});

test('report au premier jour ouvrable (art. 642 CPC)', () => {
  const cas = [ // jour, alsace, attendu, pourquoi
    ['2027-05-01', false, '2027-05-03', 'samedi 1er mai'],
    ['2033-12-25', false, '2033-12-26', 'Noël un dimanche, métropole'],
    ['2033-12-25', true, '2033-12-27', 'Noël un dimanche, puis la Saint-Étienne'],
    ['2026-06-09', false, '2026-06-09', 'mardi ordinaire'],
    ['2026-04-03', true, '2026-04-07', 'Vendredi saint, week-end, lundi de Pâques'],
    ['2026-04-03', false, '2026-04-03', 'même jour en métropole, après le calcul alsacien'],
  ];
  for (const [jour, alsace, attendu, pourquoi] of cas) assert.equal(cle(C.Quantieme.reporter(d(jour), alsace)), attendu, pourquoi);
  const depart = d('2027-05-01 14:30');
  const r = C.Quantieme.reporter(depart, false);
  assert.equal(jourHeure(r), '2027-05-03 14:30', "l'heure est gardée");
  assert.equal(jourHeure(depart), '2027-05-01 14:30', "l'argument n'est pas modifié");
});

test('un mois puis le report : le tableau des notes', () => {
  const cas = [ // départ, + 1 mois, reporté métropole, reporté Alsace-Moselle
    ['2026-04-01', '2026-05-01', '2026-05-04', '2026-05-04'],
    ['2026-04-08', '2026-05-08', '2026-05-11', '2026-05-11'],
    ['2026-04-14', '2026-05-14', '2026-05-15', '2026-05-15'],
    ['2026-01-31', '2026-02-28', '2026-03-02', '2026-03-02'],
    ['2027-01-30', '2027-02-28', '2027-03-01', '2027-03-01'],
    ['2026-07-15', '2026-08-15', '2026-08-17', '2026-08-17'],
    ['2026-10-01', '2026-11-01', '2026-11-02', '2026-11-02'],
    ['2026-03-03', '2026-04-03', '2026-04-03', '2026-04-07'],
    ['2025-11-26', '2025-12-26', '2025-12-26', '2025-12-29'],
  ];
  for (const [depart, brut, metropole, alsace] of cas) {
    const echeance = C.Quantieme.ajouterDelai(d(depart), 1, 'mois');
    assert.equal(cle(echeance), brut, depart);
    assert.equal(cle(C.Quantieme.reporter(echeance, false)), metropole, `${depart} métropole`);
    assert.equal(cle(C.Quantieme.reporter(echeance, true)), alsace, `${depart} Alsace-Moselle`);
  }
});

test('mois et années : règle du quantième (art. 641 CPC)', () => {
  const cas = [ // départ, nombre, unité, attendu
    ['2024-01-31', 1, 'mois', '2024-02-29'],
    ['2026-01-31', 1, 'mois', '2026-02-28'],
    ['2026-03-31', 3, 'mois', '2026-06-30'],
    ['2024-02-29', 1, 'ans', '2025-02-28'],
    ['2024-02-29', 4, 'ans', '2028-02-29'],
    ['2027-06-30', -6, 'mois', '2026-12-30'],
    ['2027-03-31', -1, 'mois', '2027-02-28'],
    ['2026-11-30', 3, 'mois', '2027-02-28'],
    ['2026-12-31', 13, 'mois', '2028-01-31'],
    ['2026-05-15', -18, 'mois', '2024-11-15'],
    ['2026-08-31', 0, 'mois', '2026-08-31'],
  ];
  for (const [depart, n, unite, attendu] of cas) {
    assert.equal(cle(C.Quantieme.ajouterDelai(d(depart), n, unite)), attendu, `${depart} ${n} ${unite}`);
  }
  assert.equal(jourHeure(C.Quantieme.ajouterDelai(d('2026-01-31 16:45'), 1, 'mois')), '2026-02-28 16:45', "l'heure est gardée");
});

test('jours ouvrés et ouvrables : marches dans les deux sens', () => {
  const cas = [ // départ, nombre, unité, alsace, attendu, pourquoi
    ['2026-07-10', 5, 'joursOuvres', false, '2026-07-20', 'week-end et 14 juillet sautés'],
    ['2026-07-10', 5, 'joursOuvrables', false, '2026-07-17', 'le samedi compte, le 14 juillet non'],
    ['2026-07-13', 1, 'joursOuvres', false, '2026-07-15', 'le 14 juillet est sauté'],
    ['2024-05-07', 2, 'joursOuvres', false, '2024-05-13', '8 mai, Ascension et week-end'],
    ['2024-05-07', 2, 'joursOuvrables', false, '2024-05-11', 'le samedi compte'],
    ['2026-07-20', -5, 'joursOuvres', false, '2026-07-10', 'à rebours'],
    ['2026-07-17', -5, 'joursOuvrables', false, '2026-07-10', 'à rebours, samedi compté'],
    ['2026-04-07', -1, 'joursOuvres', false, '2026-04-03', 'à rebours par-dessus Pâques'],
    ['2026-04-07', -1, 'joursOuvres', true, '2026-04-02', 'Vendredi saint sauté en Alsace-Moselle'],
    ['2026-04-02', 1, 'joursOuvres', true, '2026-04-07', 'Vendredi saint et lundi de Pâques'],
    ['2025-12-24', 1, 'joursOuvrables', true, '2025-12-27', 'Noël et Saint-Étienne'],
    ['2026-05-10', 0, 'joursOuvres', false, '2026-05-10', 'zéro : date inchangée, même un dimanche'],
    ['2026-07-11', 1, 'joursOuvres', false, '2026-07-13', 'depuis un samedi'],
  ];
  for (const [depart, n, unite, alsace, attendu, pourquoi] of cas) {
    assert.equal(cle(C.Quantieme.ajouterDelai(d(depart), n, unite, alsace)), attendu, pourquoi);
  }
});

test('jours, semaines et heures, y compris aux changements d’heure', () => {
  const cas = [ // départ, nombre, unité, attendu
    ['2026-06-20 14:00', 48, 'heures', '2026-06-22 14:00'],
    ['2026-03-28 10:00', 48, 'heures', '2026-03-30 11:00'],   // passage à l'heure d'été : heures écoulées
    ['2026-10-24 10:00', 48, 'heures', '2026-10-26 09:00'],   // retour à l'heure d'hiver
    ['2026-10-23 10:00', 96, 'heures', '2026-10-27 09:00'],
    ['2026-03-28 10:00', -48, 'heures', '2026-03-26 10:00'],
    ['2026-10-24 00:30', 2, 'jours', '2026-10-26 00:30'],     // jours du calendrier, heure locale gardée
    ['2026-03-28 23:30', 1, 'jours', '2026-03-29 23:30'],
    ['2026-03-29 12:00', -1, 'jours', '2026-03-28 12:00'],
    ['2026-03-23 09:00', 1, 'semaines', '2026-03-30 09:00'],
    ['2026-11-04 09:00', 15, 'jours', '2026-11-19 09:00'],
    ['2026-11-04 09:00', 2, 'inconnue', '2026-11-04 09:00'],  // unité inconnue : rien n'est ajouté
  ];
  for (const [depart, n, unite, attendu] of cas) {
    assert.equal(jourHeure(C.Quantieme.ajouterDelai(d(depart), n, unite)), attendu, `${depart} ${n} ${unite}`);
  }
  const depart = d('2026-07-10');
  C.Quantieme.ajouterDelai(depart, 5, 'joursOuvres');
  assert.equal(cle(depart), '2026-07-10', "l'argument n'est pas modifié");
});

test('délais venus de l’extérieur : bornés, sans gel ni date invalide', () => {
  const depart = d('2026-01-05');
  const t0 = process.hrtime.bigint();
  const loin = C.Quantieme.ajouterDelai(depart, 99999999, 'joursOuvres');
  assert.ok(Number(process.hrtime.bigint() - t0) < 2e9, 'la marche reste courte');
  assert.ok(loin.getFullYear() > 2120 && loin.getFullYear() < 2130, String(loin.getFullYear()));
  assert.equal(Number.isNaN(C.Quantieme.ajouterDelai(depart, 1e300, 'jours').getTime()), false);
  assert.equal(C.Quantieme.ajouterDelai(depart, -1e12, 'mois').getFullYear(), 1926);
  const cas = [ // entrée, unité, attendu
    [12, 'jours', 12], ['12', 'jours', 12], [2.7, 'mois', 2], [-2.7, 'mois', -2], ['x', 'jours', 0],
    [NaN, 'jours', 0], [Infinity, 'ans', 0], [1e300, 'ans', 100], [null, 'jours', 0], [1e9, 'heures', 100 * 366 * 24],
    [-1e9, 'joursOuvrables', -100 * 314], [1e9, 'autre', 100 * 366], [-0.5, 'jours', 0],
  ];
  for (const [entree, unite, attendu] of cas) assert.equal(C.Quantieme.bornerDelai(entree, unite), attendu, `${entree} ${unite}`);
  const invalide = C.Quantieme.ajouterDelai(new Date(NaN), 5, 'joursOuvres');
  assert.ok(Number.isNaN(invalide.getTime()), 'une date invalide reste invalide, sans boucle');
});

test('date de départ proposée et jours restants, « aujourd’hui » injecté', () => {
  const cas = [ // aujourd'hui, proposé
    ['2026-05-02 15:20', '2026-04-30'],  // samedi après un 1er mai férié
    ['2026-04-06 08:00', '2026-04-03'],  // lundi de Pâques
    ['2026-06-09 18:00', '2026-06-09'],  // mardi ordinaire
    ['2025-12-26 10:00', '2025-12-26'],  // la Saint-Étienne n'est pas regardée ici
  ];
  for (const [maintenant, attendu] of cas) {
    const p = C.Quantieme.jourParDefaut(d(maintenant));
    assert.equal(jourHeure(p), `${attendu} 00:00`, maintenant);
  }
  assert.equal(C.Quantieme.joursJusque(d('2026-11-02 14:00'), d('2026-10-20 23:59')), 13);
  assert.equal(C.Quantieme.joursJusque(d('2026-03-30 00:00'), d('2026-03-28 12:00')), 2, 'jour de 23 heures');
  assert.equal(C.Quantieme.joursJusque(d('2026-10-26 00:00'), d('2026-10-24 00:00')), 2, 'jour de 25 heures');
  assert.equal(C.Quantieme.joursJusque(d('2026-10-01'), d('2026-10-05')), -4);
});

test('clés de jour et textes de date', () => {
  assert.equal(cle(d('2026-11-02 23:59')), '2026-11-02');
  assert.equal(cle(new Date(new Date(0).setFullYear(476, 8, 4))), '0476-09-04');
  assert.equal(jourHeure(C.Quantieme.minuit(d('2026-11-02 23:59'))), '2026-11-02 00:00');
  assert.equal(jourHeure(C.Quantieme.jourDeCle('2026-10-25', 12, 0)), '2026-10-25 12:00');
  for (const mauvaise of ['2026-02-30', '2026-13-01', '2026-1-5', '', null, 42, '2026-10-25T00:00']) {
    assert.equal(C.Quantieme.jourDeCle(mauvaise), null, String(mauvaise));
  }
  const textes = [ // jour, texteDate, dateCourte, dateLongue
    ['2026-11-02', 'lun. 02 nov. 2026', '2 nov. 2026', 'Lundi 2 novembre 2026'],
    ['2026-03-02', 'lun. 02 mars 2026', '2 mars 2026', 'Lundi 2 mars 2026'],
    ['2027-02-02', 'mar. 02 févr. 2027', '2 févr. 2027', 'Mardi 2 février 2027'],
    ['2026-05-01', 'ven. 01 mai 2026', '1 mai 2026', 'Vendredi 1 mai 2026'],
    ['2027-01-31', 'dim. 31 janv. 2027', '31 janv. 2027', 'Dimanche 31 janvier 2027'],
    ['2026-10-25', 'dim. 25 oct. 2026', '25 oct. 2026', 'Dimanche 25 octobre 2026'],
    ['2026-07-15', 'mer. 15 juil. 2026', '15 juil. 2026', 'Mercredi 15 juillet 2026'],
    ['2026-08-15', 'sam. 15 août 2026', '15 août 2026', 'Samedi 15 août 2026'],
    ['2026-12-26', 'sam. 26 déc. 2026', '26 déc. 2026', 'Samedi 26 décembre 2026'],
  ];
  for (const [jour, court, tresCourt, long] of textes) {
    assert.equal(C.Quantieme.texteDate(d(jour)), court);
    assert.equal(C.Quantieme.dateCourte(d(jour)), tresCourt);
    assert.equal(C.Quantieme.dateLongue(d(jour)), long);
  }
  assert.equal(C.Quantieme.texteHeure(d('2026-06-21 09:05')), '09 h 05');
  assert.equal(C.Quantieme.dateLongue(d('2026-06-21 14:00'), true), 'Dimanche 21 juin 2026 à 14 h 00');
  assert.equal(C.Quantieme.deuxChiffres(7), '07');
  assert.equal(C.Quantieme.deuxChiffres(12), '12');
});
