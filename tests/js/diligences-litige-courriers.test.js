// Courriers d'un litige : valeurs des champs, remplissage, nom et contenu du fichier Word.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerDiligences } = require('./diligences-charger');

const sjKey = (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '')
  .replace(/[-–—]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase();

function page({ profil = { id: 'p1', name: 'Me Durand', role: 'Avocate' }, ctr = [], soc = [], parametres } = {}) {
  const P = chargerDiligences();
  P.sjProfils._pfActive = 'p1';
  Object.assign(P, {
    DB: { soc, ctr, lit: [], cons: [], parametres },
    currentLitIdx: -1,
    pfAll: () => [profil],
    sjKey,
    esc: (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;'),
    fmtDate: (s) => { const p = String(s || '').split('-'); return p.length === 3 ? `${p[2]}/${p[1]}/${p[0]}` : s || '–'; },
  });
  return P;
}

test('remplissage : espaces tolérés, champs inconnus ou mal écrits laissés tels quels', () => {
  const P = page();
  const v = { objet: 'Impayés', vide: undefined };
  assert.equal(P.crRemplir('A {{objet}} B {{ objet }} C {{Objet}} D {{inconnu}} E {{vide}} F {{ob jet}}', v),
    'A Impayés B Impayés C {{Objet}} D {{inconnu}} E {{vide}} F {{ob jet}}');
  assert.equal(P.crRemplir('{{constructor}}', {}), '{{constructor}}');
});

test('valeurs : données du litige, ou l’étiquette entre crochets', () => {
  const P = page({ parametres: { taux: 0, tva: 20, ville: 'Lyon' },
    soc: [{ ref: 'SOC-1', nom: 'Atelier Nova', adresse: '3 rue Haute, Lyon' }],
    ctr: [{ ref: 'CTR-0001', titre: 'Maintenance', soc: 'SOC-1' }, { ref: 'CTR-0002', titre: 'Vente', soc: 'Client libre' }] });
  const l = { ref: 'LIT-0001', obj: 'Impayés', adv: 'Dupont', jur: 'TJ Lyon', rg: '', risque: '1500', aud: '2026-03-05', ctr: 'CTR-0001',
    honoraires: '338', date: '2025-01-02', events: [{ date: '2025-02-01', type: 'Audience', desc: 'Mise en état' }, { date: '2025-01-15', type: 'Assignation' }, { date: '', type: 'Autre' }] };
  const v = P.crValeurs(l);
  assert.equal(v.ville, 'Lyon');
  assert.equal(v.signataire, 'Me Durand\nAvocate');
  assert.deepEqual([v.client, v.client_adresse, v.contrat], ['Atelier Nova', '3 rue Haute, Lyon', 'Maintenance']);
  assert.equal(v.rg, '[n° RG]');
  assert.equal(v.montant, '1\u00a0500,00 €');
  assert.equal(v.honoraires, '338,00 € HT');
  assert.equal(v.audience, '5 mars 2026');
  assert.equal(v.date_ouverture, '2 janvier 2025');
  assert.equal(v.procedure, '– 15/01/2025 : Assignation\n– 01/02/2025 : Audience — Mise en état');
  assert.deepEqual(Object.keys(v).sort(), [...P.SJ_CHAMPS].sort());

  const w = P.crValeurs({ ref: 'LIT-0002', ctr: 'CTR-0002', risque: '0', honoraires: '' });
  assert.deepEqual([w.client, w.client_adresse, w.contrat, w.montant, w.honoraires, w.audience, w.procedure, w.avocat],
    ['Client libre', '[adresse du client]', 'Vente', '[montant]', '[honoraires]', '[date d\'audience]', '[étapes de la procédure]', '[avocat]']);
  const x = page().crValeurs({ ref: 'LIT-0003' });
  assert.deepEqual([x.client, x.client_adresse, x.contrat, x.ville], ['[client]', '[adresse du client]', '[contrat]', '[ville]']);
  assert.equal(page({ profil: { id: 'p1', name: '', role: '' } }).crValeurs({}).signataire, '[signataire]');
  assert.equal(page({ profil: { id: 'p1', name: 'Me Martin', role: '' } }).crValeurs({}).signataire, 'Me Martin');
});

test('modèles fournis : cinq, dans l’ordre, chacun rempli sans champ inconnu', () => {
  const P = page();
  assert.deepEqual(P.SJ_MODELES.map((m) => m.id).join(), 'mise-en-demeure,relance,point-client,renvoi,conclusions');
  const v = P.crValeurs({ ref: 'LIT-0001' });
  for (const m of P.SJ_MODELES) assert.doesNotMatch(P.crRemplir(m.texte, v), /\{\{/, m.id);
  assert.ok(P.SJ_MODELES[0].texte.startsWith('{{ville}}, le {{date_jour}}\n\nLETTRE RECOMMANDÉE'));
  P.DB.modeles = [{ id: 'perso-x', nom: 'Mien', texte: 't' }];
  assert.deepEqual(P.crModeles().map((m) => m.id).slice(-2).join(), 'conclusions,perso-x');
});

test('fichier Word : nom et contenu', () => {
  const P = page();
  assert.equal(P.crNomFichier('LIT-0001', 'Point d\'étape au client'), 'courrier-LIT-0001-point-d-etape-au-client.doc');
  assert.equal(P.crNomFichier('LIT-0001', 'Mise en demeure (personnalisé)'), 'courrier-LIT-0001-mise-en-demeure-personnalise.doc');
  assert.equal(P.crNomFichier('LIT-0001', ''), 'courrier-LIT-0001-courrier.doc');
  const doc = P.sjInterne._crDoc('Lyon, le 5 mars 2026\n\n<Objet> & co');
  assert.ok(doc.startsWith('\ufeff<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word">'));
  assert.ok(doc.includes('<meta charset="utf-8"><style>body{font-family:Georgia,serif;font-size:11.5pt;line-height:1.5}p{margin:0 0 .5em}</style>'));
  assert.ok(doc.includes('<body><p>Lyon, le 5 mars 2026</p><p>\u00a0</p><p>&lt;Objet&gt; &amp; co</p></body>'));
});
