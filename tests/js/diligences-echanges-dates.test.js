// Dates brought in by the import doors (JSON backup, pasted AI reply as a list or as an object, CSV):
// only real calendar dates are kept; a file holding anything else in a date field is refused with
// the door's usual message and nothing changes. Display of a date never gives back its input.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerPortes } = require('./diligences-echanges-commun');
const { chargerDiligences, egal } = require('./diligences-charger');

const PIEGES = ['<img src=x onerror=alert(1)>', '"><svg onload=alert(1)>', '2026-02-30', '2026-13-01', 'mars 2026',
  '2026-03-05<img src=x>', ' 2026-03-05', 46096, { a: 1 }, ['2026-03-05']];

// [registre, enregistrement sain, chemin vers le champ de date à piéger, libellé attendu dans le message]
const CHAMPS = [
  ['ctr', { titre: 'T' }, ['debut'], 'contrat n° 1, champ « debut »'],
  ['ctr', { titre: 'T' }, ['fin'], 'contrat n° 1, champ « fin »'],
  ['lit', { obj: 'L' }, ['date'], 'litige n° 1, champ « date »'],
  ['lit', { obj: 'L' }, ['date_dec'], 'litige n° 1, champ « date_dec »'],
  ['lit', { obj: 'L' }, ['aud'], 'litige n° 1, champ « aud »'],
  ['lit', { obj: 'L', events: [{ date: '2026-01-02', type: 'Assignation' }, { type: 'Audience' }] }, ['events', 1, 'date'], 'litige n° 1, événement n° 2, champ « date »'],
  ['lit', { obj: 'L', temps: [{ min: 30 }] }, ['temps', 0, 'date'], 'litige n° 1, temps n° 1, champ « date »'],
  ['cons', { obj: 'Q', dem: 'D' }, ['date'], 'consultation n° 1, champ « date »'],
];

function avec(rec, chemin, v) {
  const r = JSON.parse(JSON.stringify(rec));
  let o = r;
  for (const k of chemin.slice(0, -1)) o = o[k];
  o[chemin[chemin.length - 1]] = v;
  return r;
}

const message = (ou) => 'date non valide (' + ou + ') : une date réelle AAAA-MM-JJ est attendue';

test('sjDateReelle : le calendrier, pas la seule forme', () => {
  const w = chargerDiligences();
  for (const v of ['2026-03-05', '2024-02-29', '2026-12-31', '2026-03-05T10:00', '2026-03-05T10:00:00.000Z', '2026-03-05T23:59:59+01:00']) {
    assert.equal(w.sjDateReelle(v), true, v);
  }
  for (const v of ['2025-02-29', '2026-04-31', '2026-00-10', '2026-01-00', '2026-3-5', '05/03/2026', '2026-03-05T25:00',
    '2026-03-05 <b>', '2026-03-05\n', '', null, 20260305]) {
    assert.equal(w.sjDateReelle(v), false, String(v));
  }
});

test('fmtDate ne rend jamais le texte d’origine', () => {
  const w = chargerDiligences();
  const cas = [
    ['', '–'], [undefined, '–'], [null, '–'],
    ['2026-03-05', '05/03/2026'], ['05/03/2026', '05/03/2026'], ['2026-03-05T10:00:00.000Z', '05/03/2026'],
    ['2026-03', '–'], ['31/02/2026', '–'], ['<img src=x onerror=alert(1)>', '–'], ['a-b-<svg onload=x>', '–'],
  ];
  for (const [v, attendu] of cas) assert.equal(w.fmtDate(v), attendu, String(v));
});

test('une date fausse dans une sauvegarde ou une réponse d’IA fait refuser le fichier', () => {
  for (const [reg, rec, chemin, ou] of CHAMPS) {
    for (const piege of PIEGES) {
      const r = avec(rec, chemin, piege);
      const portes = [
        ['sauvegarde', { db: { [reg]: [r] } }],
        ['réponse en objet', { [reg]: [r] }],
        ['réponse en liste', [r]],
      ];
      for (const [porte, valeur] of portes) {
        const avant = { soc: [{ ref: 'SOC-1', nom: 'Gardée' }], ctr: [], lit: [], cons: [] };
        const { ctx, messages } = chargerPortes({ db: avant });
        assert.equal(ctx.sjInterne._processImportPayload(valeur, 'f.json'), false, `${porte} ${chemin.join('.')} ${JSON.stringify(piege)}`);
        assert.equal(ctx.sjInterne._pendingImport, null);
        egal(messages, [['JSON invalide : ' + message(ou), 'err']], `${porte} ${chemin.join('.')}`);
        egal(ctx.DB, avant);
      }
    }
  }
});

test('une heure d’audience fausse fait refuser le fichier', () => {
  const { ctx } = chargerPortes();
  for (const h of ['25:00', '<img src=x onerror=alert(1)>', '9h30']) {
    assert.throws(() => ctx.sjDeciderImport({ lit: [{ obj: 'L', aud: '2026-05-12', aud_heure: h }] }),
      { message: 'heure non valide (litige n° 1, champ « aud_heure ») : une heure HH:MM est attendue' }, h);
  }
  assert.equal(ctx.sjDeciderImport({ lit: [{ obj: 'L', aud: '2026-05-12', aud_heure: '09:30' }] }).mode, 'ajouter');
});

test('les dates réelles et vides passent ; un horodatage faux est effacé, le reste gardé', () => {
  const { ctx } = chargerPortes();
  const lit = {
    obj: 'L', date: '2026-01-10', date_dec: '', aud: null, aud_heure: '',
    events: [{ date: '', type: 'Audience' }, { date: '2026-02-01T10:00', type: 'Jugement',
      attachments: [{ name: 'a.pdf', date: '<img src=x onerror=alert(1)>' }] }],
    attachments: [{ name: 'b.pdf', date: '2026-01-11' }, { name: 'c.pdf', date: '2026-99-99' }],
    hist: [{ date: '05/03/2026 10:12', txt: 'ok' }, { date: '"><svg onload=alert(1)>', txt: 'garde' }],
  };
  const { sauvegarde: s } = ctx.sjDeciderImport({ db: {
    lit: [lit], ctr: [{ titre: 'T', debut: '2024-02-29', fin: '' }],
    _journal: [{ title: 'x', time: '2026-03-05T10:00:00.000Z' }, { title: 'y', time: '<img src=x onerror=alert(1)>' }],
    _notes: [{ text: 'n', time: '05/03/2026 10:12:00' }, { text: 'm', time: '<svg onload=alert(1)>' }],
  } });
  const l = s.db.lit[0];
  egal([l.date, l.events[1].date, l.events[1].attachments[0].date], ['2026-01-10', '2026-02-01T10:00', '']);
  egal(l.attachments.map((p) => p.date), ['2026-01-11', '']);
  egal(l.hist.map((h) => [h.date, h.txt]), [['05/03/2026 10:12', 'ok'], ['', 'garde']]);
  egal(s.db._journal.map((e) => e.time), ['2026-03-05T10:00:00.000Z', '']);
  egal(s.db._notes.map((e) => e.time), ['05/03/2026 10:12:00', '']);
  egal([s.db.ctr[0].debut, s.db.ctr[0].fin], ['2024-02-29', '']);
});

function fichier(texte) {
  const octets = Buffer.from(texte, 'utf8');
  return { name: 'import.csv', arrayBuffer: () => Promise.resolve(octets.buffer.slice(octets.byteOffset, octets.byteOffset + octets.length)) };
}

test('import CSV : une date fausse refuse tout le fichier, une date JJ/MM/AAAA est remise en AAAA-MM-JJ', async () => {
  const cas = [
    ['titre;debut;fin\nA;2026-01-01;2027-01-01\nB;2026-01-01;<img src=x onerror=alert(1)>', 'ligne 3, champ « fin »'],
    ['titre;Début;Fin\nA;"""><svg onload=alert(1)>";', 'ligne 2, champ « debut »'],
    ['Objet;Adversaire;Date;Audience\nL;X;2026-02-30;', 'ligne 2, champ « date »'],
    ['Objet;Adversaire;Date;Audience\nL;X;;31/04/2026', 'ligne 2, champ « aud »'],
  ];
  for (const [texte, ou] of cas) {
    let sauvegardes = 0;
    const { ctx } = chargerPortes({ db: { soc: [], ctr: [{ ref: 'CTR-0001', titre: 'Gardé', fin: '2030-01-01' }], lit: [], cons: [] } },
      { elements: { 'csv-result': {} }, persist: () => { sauvegardes++; return true; } });
    const avant = JSON.stringify(ctx.DB);
    assert.equal(await ctx.handleCSV(fichier(texte)), false, texte);
    assert.equal(ctx.document.getElementById('csv-result').textContent, 'Erreur : ' + message(ou));
    assert.equal(JSON.stringify(ctx.DB), avant);
    assert.equal(sauvegardes, 0);
  }
  const { ctx } = chargerPortes({}, { elements: { 'csv-result': {} } });
  assert.equal(await ctx.handleCSV(fichier('titre;debut;fin\nA;5/3/2026;2027-01-31')), true);
  egal([ctx.DB.ctr[0].debut, ctx.DB.ctr[0].fin], ['2026-03-05', '2027-01-31']);
});
