// Agenda iCalendar (RFC 5545) des audiences, événements datés et fins de contrat en cours.
// Publie : tbIcsEchapper, tbIcsPlier, tbIcsTexte, sjExporterIcs.
// Attend : DB, sjSuivi, sjTelecharger, tbCourant, toast.
'use strict';
const { _tbListes } = sjSuivi;

// L'échappement et le pliage sont ceux de l'écriture commune (agenda-ics.js), partagée avec Dodevozez.
function tbIcsEchapper(v) { return agendaIcs.echapper(v); }
function tbIcsPlier(ligne) { return agendaIcs.plier(ligne); }

// Date « AAAA-MM-JJ » qui existe au calendrier, ou null. Un 30 février écrirait un DTSTART invalide
// qui fait refuser tout le fichier par les agendas.
function _tbIcsDate(v) {
  if (typeof v !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(v)) return null;
  const [a, m, j] = v.split('-').map(Number);
  const d = new Date(a, m - 1, j, 12);
  if (d.getFullYear() !== a || d.getMonth() !== m - 1 || d.getDate() !== j) return null;
  return { debut: v.replace(/-/g, ''), fin: agendaIcs.jour(new Date(a, m - 1, j + 1, 12)) };
}

// Texte du fichier et nombre d'événements écrits ; `maintenant` fixe le DTSTAMP.
function tbIcsTexte(db, maintenant) {
  const b = _tbListes(db);
  const stamp = agendaIcs.instant(maintenant);
  const evenements = [];
  const dates = new Map();  // une date revient souvent : lue une fois
  let n = 0;
  const evenement = (uid, date, titre, description, rappel) => {
    let d = dates.get(date);
    if (d === undefined) { d = _tbIcsDate(date); dates.set(date, d); }
    if (!d) return;
    n++;
    evenements.push(agendaIcs.evenement({ uid: String(uid).replace(/[^A-Za-z0-9_.-]/g, '_') + '@riviv-irorurave', stamp, debut: d.debut, fin: d.fin,
      jourEntier: true, resume: titre, description, rappel: { description: titre, declencheur: '-P' + rappel + 'D' } }));
  };
  for (const l of b.lit) {
    const ref = l.ref || '';
    const q = ref + ' — ' + (l.obj || '') + (l.adv ? ' c/ ' + l.adv : '');
    const info = [l.jur || '', l.rg ? 'RG ' + l.rg : ''].filter(Boolean).join(' · ');
    if (l.aud) evenement(ref + '-aud-' + l.aud, l.aud, 'Audience — ' + q, info, 2);
    (Array.isArray(l.events) ? l.events : []).forEach((e, i) => {
      if (!e || !e.date) return;
      if (e.type === 'Audience' && e.date === l.aud) return;
      evenement(ref + '-ev-' + i + '-' + e.date, e.date, (e.type || 'Événement') + ' — ' + q,
        [e.desc || '', info].filter(Boolean).join('\n'), e.type === 'Audience' ? 2 : 1);
    });
  }
  for (const c of b.ctr) {
    if (!tbCourant(c) || !c.fin) continue;
    evenement((c.ref || '') + '-fin-' + c.fin, c.fin, 'Fin du contrat — ' + (c.ref || '') + ' ' + (c.titre || ''),
      [c.partie || '', c.type || ''].filter(Boolean).join(' · '), 30);
  }
  return { texte: agendaIcs.fichier({ prodid: '-//Ordalis//Zezevovovo//FR', nom: 'Zezevovovo' }, evenements), n };
}

// Bouton « Exporter l'agenda (.ics) ». Le message n'est donné qu'une fois l'enregistrement confirmé.
function sjExporterIcs() {
  const r = tbIcsTexte(window.DB, new Date());
  if (!r.n) { toast('Aucune date à exporter (audiences, événements, fins de contrats)', 'err'); return; }
  sjTelecharger('diligences-agenda.ics', r.texte, 'text/calendar;charset=utf-8');
  const annoncer = () => toast(r.n + ' date(s) exportée(s) — ouvrez le fichier .ics avec votre agenda', 'ok');
  const sortie = window.ordalisSortie;
  if (sortie && typeof sortie.then === 'function') sortie.then(ok => { if (ok) annoncer(); });
  else annoncer();
}
