// Agenda iCalendar de Zezevovovo : lignes exactes, échappement, pliage, fins de ligne, annonce.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau } = require('./diligences-tableau-commun');

const MAINTENANT = new Date(Date.UTC(2026, 0, 10, 8, 5, 9));

function base() {
  return {
    soc: [], cons: [],
    lit: [{
      ref: 'LIT-0001', obj: 'Loyers; impayés, 2025', adv: 'Atelier Nova', jur: 'TJ Lyon', rg: '25/0042', aud: '2026-03-10',
      events: [{ date: '2026-03-10', type: 'Audience' }, { date: '2026-02-01', type: 'Assignation', desc: 'Signifiée' }],
    }],
    ctr: [
      { ref: 'CTR-0001', titre: 'Bail Lyon', stat: 'En cours', fin: '2026-06-30', partie: 'SCI Rhône', type: 'Bail commercial' },
      { ref: 'CTR-0002', titre: 'Ancien', stat: 'Expiré', fin: '2026-07-01' },
    ],
  };
}

// Lignes logiques : le pliage défait (CR LF suivi d'une espace).
const deplier = (texte) => texte.replace(/\r\n /g, '').split('\r\n');

function evenement(uid, debut, fin, resume, description, rappel) {
  return ['BEGIN:VEVENT', 'UID:' + uid, 'DTSTAMP:20260110T080509Z', 'DTSTART;VALUE=DATE:' + debut, 'DTEND;VALUE=DATE:' + fin,
    'SUMMARY:' + resume, 'DESCRIPTION:' + description, 'TRANSP:TRANSPARENT', 'BEGIN:VALARM', 'ACTION:DISPLAY',
    'DESCRIPTION:' + resume, 'TRIGGER:-P' + rappel + 'D', 'END:VALARM', 'END:VEVENT'];
}

test('fichier de référence : trois événements, lignes exactes', () => {
  const w = pageTableau();
  const r = w.tbIcsTexte(base(), MAINTENANT);
  assert.equal(r.n, 3);
  const q = 'LIT-0001 — Loyers\\; impayés\\, 2025 c/ Atelier Nova';
  assert.deepEqual(deplier(r.texte), [
    'BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Ordalis//Zezevovovo//FR', 'CALSCALE:GREGORIAN', 'METHOD:PUBLISH', 'X-WR-CALNAME:Zezevovovo',
    ...evenement('LIT-0001-aud-2026-03-10@riviv-irorurave', '20260310', '20260311', 'Audience — ' + q, 'TJ Lyon · RG 25/0042', 2),
    ...evenement('LIT-0001-ev-1-2026-02-01@riviv-irorurave', '20260201', '20260202', 'Assignation — ' + q, 'Signifiée\\nTJ Lyon · RG 25/0042', 1),
    ...evenement('CTR-0001-fin-2026-06-30@riviv-irorurave', '20260630', '20260701', 'Fin du contrat — CTR-0001 Bail Lyon', 'SCI Rhône · Bail commercial', 30),
    'END:VCALENDAR', '',
  ]);
});

test('octets : lignes physiques de 75 octets au plus, CR LF partout, fin CR LF, sans BOM', () => {
  const w = pageTableau();
  const octets = Buffer.from(w.tbIcsTexte(base(), MAINTENANT).texte, 'utf8');
  assert.notEqual(octets[0], 0xef);
  const t = octets.toString('utf8');
  assert.ok(t.endsWith('END:VCALENDAR\r\n'));
  assert.ok(!/[^\r]\n/.test(t), 'aucun LF seul');
  assert.ok(!/\r[^\n]/.test(t), 'aucun CR seul');
  for (const ligne of t.split('\r\n')) assert.ok(Buffer.byteLength(ligne) <= 75, ligne);
});

test('pliage : 74, 75 et 47 octets pour un objet de 80 « é », aucun caractère coupé', () => {
  const w = pageTableau();
  const r = w.tbIcsTexte({ lit: [{ ref: 'LIT-0001', obj: 'é'.repeat(80), aud: '2026-03-10' }] }, MAINTENANT);
  const resume = r.texte.split('\r\n').slice(r.texte.split('\r\n').findIndex((l) => l.startsWith('SUMMARY:')));
  assert.deepEqual(resume.slice(0, 3).map((l) => Buffer.byteLength(l)), [74, 75, 47]);
  assert.ok(resume.slice(0, 3).every((l) => !l.includes('\ufffd')));
  assert.equal(w.tbIcsPlier('SUMMARY:' + '😀'.repeat(30)).split('\r\n ').join(''), 'SUMMARY:' + '😀'.repeat(30), 'emoji entiers');
  assert.equal(w.tbIcsPlier('X'.repeat(75)), 'X'.repeat(75));
  assert.equal(w.tbIcsPlier('X'.repeat(76)), 'X'.repeat(75) + '\r\n X');
});

test('échappement des textes, retours chariot et caractères de contrôle compris', () => {
  const w = pageTableau();
  const cas = [
    ['a;b,c\\d', 'a\\;b\\,c\\\\d'],
    ['ligne 1\r\nligne 2\nligne 3\rligne 4', 'ligne 1\\nligne 2\\nligne 3\\nligne 4'],
    ['tab\tici\u0000\u0007\u001b', 'tab\tici'],
    [undefined, ''],
  ];
  for (const [v, attendu] of cas) assert.equal(w.tbIcsEchapper(v), attendu, JSON.stringify(v));
  const r = w.tbIcsTexte({ lit: [{ ref: 'LIT-0009', obj: 'Objet\rBEGIN:VEVENT', aud: '2026-03-10' }] }, MAINTENANT);
  assert.equal(deplier(r.texte).filter((l) => l === 'BEGIN:VEVENT').length, 1, 'un CR importé ne crée pas de ligne');
});

test('dates : forme exacte, date impossible écartée, lendemain au changement d’heure', () => {
  const w = pageTableau();
  const db = { lit: [{ ref: 'L/1 é', obj: 'x', aud: '2026-10-25', events: [
    { date: '2026-2-1', type: 'A' }, { date: '2026-02-30', type: 'B' }, { date: '', type: 'C' }, { date: '2026-12-31', type: '' }] }] };
  const r = w.tbIcsTexte(db, MAINTENANT);
  const l = deplier(r.texte);
  assert.equal(r.n, 2);
  assert.ok(l.includes('DTSTART;VALUE=DATE:20261025') && l.includes('DTEND;VALUE=DATE:20261026'));
  assert.ok(l.includes('DTEND;VALUE=DATE:20270101'));
  assert.ok(l.includes('UID:L_1__-aud-2026-10-25@riviv-irorurave'));
  assert.ok(l.includes('UID:L_1__-ev-3-2026-12-31@riviv-irorurave'), 'numéro de l’événement dans sa liste');
  assert.ok(l.includes('SUMMARY:Événement — L/1 é — x'));
});

function pageExport(db) {
  const w = pageTableau();
  const messages = [], fichiers = [];
  w.DB = db;
  w.toast = (m, t) => messages.push([m, t || 'ok']);
  w.sjTelecharger = (nom, contenu, type) => fichiers.push({ nom, contenu, type });
  return { w, messages, fichiers };
}

test('export : annonce après l’enregistrement confirmé, rien après une annulation, erreur sans date', async () => {
  const ok = pageExport(base());
  ok.w.ordalisSortie = Promise.resolve(true);
  ok.w.sjExporterIcs();
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(ok.fichiers.map((f) => [f.nom, f.type]), [['diligences-agenda.ics', 'text/calendar;charset=utf-8']]);
  assert.deepEqual(ok.messages, [['3 date(s) exportée(s) — ouvrez le fichier .ics avec votre agenda', 'ok']]);

  const annule = pageExport(base());
  annule.w.ordalisSortie = Promise.resolve(false);
  annule.w.sjExporterIcs();
  await new Promise((r) => setImmediate(r));
  assert.equal(annule.fichiers.length, 1);
  assert.deepEqual(annule.messages, []);

  const web = pageExport(base());
  web.w.sjExporterIcs();
  assert.equal(web.messages.length, 1, 'sans enregistreur, annonce immédiate');

  const vide = pageExport({ soc: [], ctr: [{ stat: 'Expiré', fin: '2026-01-01' }], lit: [], cons: [] });
  vide.w.sjExporterIcs();
  assert.deepEqual(vide.fichiers, []);
  assert.deepEqual(vide.messages, [['Aucune date à exporter (audiences, événements, fins de contrats)', 'err']]);
});
